// The one role of each diagnosis and procedure in a record's explanation. The
// steps note what they did to codes as they go (several notes for a code that
// several steps touched) and their rules note what they read; from these each
// code of the record gets the strongest role, with its step and row: invalid,
// unbundled, combined, deleted with a trigger, deleted, grouped on, counted
// by a rule, read but not decisive, or else not read. What a chapter that did
// not win fired on or counted decided nothing, and is only read.
#ifndef TALVIK_PLUGIN_CODE_ROLES_H_
#define TALVIK_PLUGIN_CODE_ROLES_H_

#include <vector>

#include "model/grouping_trace.h"

namespace talvik {

// Makes `trace.codes` one entry per diagnosis and procedure the record was
// given (and, for a spell that merges its episodes' lists, per code of each of
// `episodes`, naming its episode), in list order, followed by the notes on
// codes of other lists as they were made. `episodes` are resolved already.
void ResolveCodeRoles(RecordTrace& trace, const std::vector<const RecordTrace*>& episodes);

}  // namespace talvik

#endif  // TALVIK_PLUGIN_CODE_ROLES_H_
