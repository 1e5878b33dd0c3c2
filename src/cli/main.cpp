// talvik: groups activity records with the Talvik plug-in, compares table
// sets, describes what it accepts, maintains reference-data table sets and
// serves a grouping page.
#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "plugin/version.h"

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
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end with success; every misuse of the options is a
    // usage error, as each command's help says.
    status = app.exit(e) == 0 ? ExitStatus::kSuccess : ExitStatus::kUsage;
  }
  return talvik::cli::ProcessExitCode(status);
}
