#include "cli/commands.h"

namespace talvik::cli {

void AddGroupCommand(CLI::App&, int&) {}

}  // namespace talvik::cli
