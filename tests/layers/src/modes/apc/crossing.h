// One mode including another: the layer check must name it.
#include "modes/mode_processor.h"
#include "modes/other/em_processor.h"
