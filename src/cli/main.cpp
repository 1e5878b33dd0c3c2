// talvik: groups activity records with the Talvik plug-in, describes what it
// accepts, maintains reference-data table sets and serves a grouping page.
#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/commands.h"
#include "plugin/version.h"

int main(int argc, char** argv) {
  CLI::App app{"Talvik casemix grouper: Healthcare Resource Groups from activity records",
               "talvik"};
  app.set_version_flag("--version", std::string("talvik ") + talvik::kTalvikVersion);
  app.require_subcommand(1);
  int exitCode = 0;
  talvik::cli::AddGroupCommand(app, exitCode);
  talvik::cli::AddSchemaCommand(app, exitCode);
  talvik::cli::AddTablesCommand(app, exitCode);
  talvik::cli::AddServeCommand(app, exitCode);
  talvik::cli::AddExplainCommand(app, exitCode);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end with 0; every misuse of the options is status 2,
    // as each command's help says.
    return app.exit(e) == 0 ? 0 : 2;
  }
  return exitCode;
}
