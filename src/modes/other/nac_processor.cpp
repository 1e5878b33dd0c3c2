#include "modes/other/nac_processor.h"

namespace talvik {

bool NACProcessor::Prepare(const ReferenceData&) { return true; }

bool NACProcessor::Process(SpellRecord&) { return false; }

}  // namespace talvik
