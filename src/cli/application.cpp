/*
 * Sets up the parser of the whole command, handing each subcommand the one status to write. A
 * subcommand's callback may keep a reference to it, as compare's does, so the status must live
 * until parsing is over.
 */
#include "cli/application.h"

#include "cli/commands.h"
#include "cli/version_text.h"

namespace talvik::cli {

void DefineTalvikCommand(CLI::App& app, ExitStatus& status) {
  app.name("talvik");
  app.description("Talvik casemix grouper: Healthcare Resource Groups from activity records");
  app.set_version_flag("--version", VersionText(),
                       "Print the version, the build, whether the table key is the default "
                       "one and the libraries it was built with, and exit");
  // Takes exactly one subcommand; a command line without one is a parse error.
  app.require_subcommand(1);
  AddGroupCommand(app, status);
  AddSchemaCommand(app, status);
  AddTablesCommand(app, status);
  AddServeCommand(app, status);
  AddCompareCommand(app, status);
  AddExplainCommand(app, status);
  AddTariffsCommand(app, status);
  AddReportCommand(app, status);
  AddCoverageCommand(app, status);
  AddTestgenCommand(app, status);
}

}  // namespace talvik::cli
