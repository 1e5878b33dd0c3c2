#include "modes/criticalcare/pcc_processor.h"

namespace talvik {

bool PCCProcessor::Prepare(const ReferenceData&) { return true; }

bool PCCProcessor::Process(SpellRecord&) { return false; }

}  // namespace talvik
