// Answering one grouping request: read it, let the mode it names group the
// spell, and write the response into the host's buffer.
#ifndef TALVIK_PLUGIN_REQUEST_HANDLER_H_
#define TALVIK_PLUGIN_REQUEST_HANDLER_H_

#include "model/record_arena.h"
#include "modes/mode_registry.h"
#include "refdata/table_names.h"

namespace talvik {

// Buffers smaller than this get no response at all.
inline constexpr unsigned kMinimumResponseBuffer = 256;

// Returns the count of the bounded stream (the response length plus one when it
// fit with its NUL, else the full length), or 0 for a null buffer or one below
// kMinimumResponseBuffer, which is then left untouched. Never throws: a mode
// that raises is answered like one whose Process returned false, and a request
// that cannot be answered at all (memory ran out while reading or writing it)
// gets {}. The request's records take their memory from `arena`, open for the
// call on this thread, and are gone before it returns.
unsigned AnswerRequest(const ModeRegistry& modes, RecordArena& arena, const char* request,
                       char* output, unsigned outputSize);

// The names an explanation gives the parts of the prepared tables.
struct ExplainNames {
  const TableNames* names = nullptr;  // null: none
  bool plain = false;                 // none of them needs escaping in JSON
};

// As AnswerRequest, with the steps tracing what they do and the spell and each
// episode of the response ending with its "Explain" member, which names the
// rows and rule sets of the prepared tables by `names`.
unsigned AnswerExplained(const ModeRegistry& modes, RecordArena& arena, ExplainNames names,
                         const char* request, char* output, unsigned outputSize);

}  // namespace talvik

#endif  // TALVIK_PLUGIN_REQUEST_HANDLER_H_
