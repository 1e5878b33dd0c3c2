#include "cli/commands.h"

namespace talvik::cli {

void AddServeCommand(CLI::App&, int&) {}

}  // namespace talvik::cli
