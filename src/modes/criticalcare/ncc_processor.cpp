#include "modes/criticalcare/ncc_processor.h"

namespace talvik {

bool NCCProcessor::Prepare(const ReferenceData&) { return true; }

bool NCCProcessor::Process(SpellRecord&) { return false; }

}  // namespace talvik
