// Planted for the layer check: the Python module may not reach the command.
#include "cli/commands.h"
