// Writes the "Explain" member of a response record: the trace of how the record
// was grouped, as compact JSON in a fixed key order.
#ifndef TALVIK_PLUGIN_EXPLAIN_WRITER_H_
#define TALVIK_PLUGIN_EXPLAIN_WRITER_H_

#include "model/grouping_trace.h"
#include "plugin/json_writer.h"

namespace talvik {

// Writes the key "Explain" and its object. Empty parts are left out, except
// "HRG" and "Steps", which every explanation has.
void WriteExplain(JsonWriter& writer, const RecordTrace& trace);

}  // namespace talvik

#endif  // TALVIK_PLUGIN_EXPLAIN_WRITER_H_
