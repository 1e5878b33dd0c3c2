// The talvik command's definition: its name, its words, --version and every
// subcommand with its options. The command's main() parses with it, and the
// build's reference-page generator (tools/reference_pages.cpp) writes the
// manual pages and the shell completion from it, so both say what the command
// takes.
#ifndef TALVIK_CLI_APPLICATION_H_
#define TALVIK_CLI_APPLICATION_H_

#include <CLI/CLI.hpp>

#include "cli/exit_status.h"

namespace talvik::cli {

// Names `app` talvik and adds --version and the subcommands; a subcommand that
// runs stores its exit status in `status`.
void DefineTalvikCommand(CLI::App& app, ExitStatus& status);

}  // namespace talvik::cli

#endif  // TALVIK_CLI_APPLICATION_H_
