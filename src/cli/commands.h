// The subcommands of the talvik command. Each registers itself on the
// application and, when it runs, stores the process exit status in `status`.
#ifndef TALVIK_CLI_COMMANDS_H_
#define TALVIK_CLI_COMMANDS_H_

#include <CLI/CLI.hpp>

#include "cli/exit_status.h"

namespace talvik::cli {

void AddGroupCommand(CLI::App& app, ExitStatus& status);
void AddSchemaCommand(CLI::App& app, ExitStatus& status);
void AddTablesCommand(CLI::App& app, ExitStatus& status);
void AddServeCommand(CLI::App& app, ExitStatus& status);
void AddCompareCommand(CLI::App& app, ExitStatus& status);
void AddExplainCommand(CLI::App& app, ExitStatus& status);
void AddTariffsCommand(CLI::App& app, ExitStatus& status);
void AddReportCommand(CLI::App& app, ExitStatus& status);
void AddCoverageCommand(CLI::App& app, ExitStatus& status);
void AddTestgenCommand(CLI::App& app, ExitStatus& status);

}  // namespace talvik::cli

#endif  // TALVIK_CLI_COMMANDS_H_
