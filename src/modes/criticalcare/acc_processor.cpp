#include "modes/criticalcare/acc_processor.h"

namespace talvik {

bool ACCProcessor::Prepare(const ReferenceData&) { return true; }

bool ACCProcessor::Process(SpellRecord&) { return false; }

}  // namespace talvik
