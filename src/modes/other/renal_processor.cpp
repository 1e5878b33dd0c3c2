#include "modes/other/renal_processor.h"

namespace talvik {

bool RenalProcessor::Prepare(const ReferenceData&) { return true; }

bool RenalProcessor::Process(SpellRecord&) { return false; }

}  // namespace talvik
