// talvik: groups activity records with the Talvik plug-in, compares table
// sets, describes what it accepts, maintains reference-data table sets,
// checks tariff sets and serves a grouping page.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "plugin/version.h"

namespace {

// CLI11 takes a mistyped command for a missing one ("A subcommand is
// required"); this names it. Empty when the words before the first option
// are all commands.
std::string UnknownCommand(CLI::App& app, int argc, char** argv) {
  CLI::App* current = &app;
  for (int i = 1; i < argc && argv[i][0] != '-'; ++i) {
    if (current->get_require_subcommand_min() == 0) break;
    const std::string word = argv[i];
    std::string names;
    CLI::App* next = nullptr;
    for (CLI::App* sub : current->get_subcommands([](CLI::App*) { return true; })) {
      names += (names.empty() ? "" : ", ") + sub->get_name();
      if (sub->get_name() == word) next = sub;
    }
    if (!next) {
      const std::string prefix = current == &app ? "talvik" : "talvik " + current->get_name();
      return prefix + ": unknown command \"" + word + "\"; the commands are " + names;
    }
    current = next;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  using talvik::cli::ExitStatus;
  CLI::App app{"Talvik casemix grouper: Healthcare Resource Groups from activity records",
               "talvik"};
  app.set_version_flag("--version", std::string("talvik ") + talvik::kTalvikVersion);
  app.require_subcommand(1);
  ExitStatus status = ExitStatus::kSuccess;
  talvik::cli::AddGroupCommand(app, status);
  talvik::cli::AddSchemaCommand(app, status);
  talvik::cli::AddTablesCommand(app, status);
  talvik::cli::AddServeCommand(app, status);
  talvik::cli::AddCompareCommand(app, status);
  talvik::cli::AddExplainCommand(app, status);
  talvik::cli::AddTariffsCommand(app, status);
  talvik::cli::AddReportCommand(app, status);
  talvik::cli::AddCoverageCommand(app, status);
  talvik::cli::AddTestgenCommand(app, status);
  if (const std::string unknown = UnknownCommand(app, argc, argv); !unknown.empty()) {
    std::cerr << unknown << "\nRun with --help for more information.\n";
    return talvik::cli::ProcessExitCode(ExitStatus::kUsage);
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end with success; every misuse of the options is a
    // usage error, as each command's help says.
    status = app.exit(e) == 0 ? ExitStatus::kSuccess : ExitStatus::kUsage;
  }
  return talvik::cli::ProcessExitCode(status);
}
