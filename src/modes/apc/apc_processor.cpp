#include "modes/apc/apc_processor.h"

namespace talvik {

bool APCProcessor::Prepare(const ReferenceData&) { return true; }

bool APCProcessor::Process(SpellRecord&) { return false; }

}  // namespace talvik
