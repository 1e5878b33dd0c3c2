// The parts of a command that have no text for its --help, its manual pages
// and its completion: every option, argument and subcommand must say what it
// is for, and the reference pages are not written while one does not.
#ifndef TALVIK_TOOLS_UNDESCRIBED_OPTIONS_H_
#define TALVIK_TOOLS_UNDESCRIBED_OPTIONS_H_

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace talvik::tools {

// Each as the user types it: "talvik tables build", "talvik group --jobs",
// "talvik group input".
std::vector<std::string> UndescribedOptions(const CLI::App& app);

}  // namespace talvik::tools

#endif  // TALVIK_TOOLS_UNDESCRIBED_OPTIONS_H_
