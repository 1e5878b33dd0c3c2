// Completes the trace of a grouped spell with what every mode's result shows
// alike: the HRG each record ended with, the reason behind an error group
// that no step explained itself, the codes validation found invalid, the one
// role of each diagnosis and procedure (ResolveCodeRoles) and, for a spell
// whose result is an episode's, which episode that is.
#ifndef TALVIK_PLUGIN_TRACE_COMPLETION_H_
#define TALVIK_PLUGIN_TRACE_COMPLETION_H_

#include "model/records.h"

namespace talvik {

// Records without a trace are left alone.
void CompleteTraces(SpellRecord& spell);

}  // namespace talvik

#endif  // TALVIK_PLUGIN_TRACE_COMPLETION_H_
