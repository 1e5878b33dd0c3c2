#include "cli/commands.h"

namespace talvik::cli {

void AddTablesCommand(CLI::App&, int&) {}

}  // namespace talvik::cli
