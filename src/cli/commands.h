// The subcommands of the talvik command. Each registers itself on the
// application and, when it runs, stores the process exit status in exitCode.
#ifndef TALVIK_CLI_COMMANDS_H_
#define TALVIK_CLI_COMMANDS_H_

#include <CLI/CLI.hpp>

namespace talvik::cli {

void AddGroupCommand(CLI::App& app, int& exitCode);
void AddSchemaCommand(CLI::App& app, int& exitCode);
void AddTablesCommand(CLI::App& app, int& exitCode);
void AddServeCommand(CLI::App& app, int& exitCode);
void AddExplainCommand(CLI::App& app, int& exitCode);

}  // namespace talvik::cli

#endif  // TALVIK_CLI_COMMANDS_H_
