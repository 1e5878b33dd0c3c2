#include "cli/commands.h"

namespace talvik::cli {

void AddSchemaCommand(CLI::App&, int&) {}

}  // namespace talvik::cli
