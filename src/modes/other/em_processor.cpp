#include "modes/other/em_processor.h"

namespace talvik {

bool EMProcessor::Prepare(const ReferenceData&) { return true; }

bool EMProcessor::Process(SpellRecord&) { return false; }

}  // namespace talvik
