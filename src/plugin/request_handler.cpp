#include "plugin/request_handler.h"

#include <string>
#include <vector>

#include "model/grouping_trace.h"
#include "model/item_names.h"
#include "plugin/bounded_output_stream.h"
#include "plugin/request_reader.h"
#include "plugin/response_writer.h"
#include "plugin/trace_completion.h"

namespace talvik {

namespace {

const char kUnknownMethod[] = "Unknown grouping method, please use APC/ACC/PCC/NAC/EM/NCC/RENAL";
const char kModeFailed[] = "Internal grouping processor error";

// How many steps a record's trace makes room for at once.
constexpr size_t kStepsNoted = 12;

// True when the mode ran; a failure it raises instead of reporting counts as not.
bool RunMode(IModeProcessor& mode, SpellRecord& spell) {
  try {
    return mode.Process(spell);
  } catch (...) {
    return false;
  }
}

// The record's list as the request gave it; empty when it gave none.
std::vector<std::string> Received(const EpisodeRecord& record, ItemName list) {
  const StringList* codes = record.findArray(list);
  return codes != nullptr ? std::vector<std::string>(codes->begin(), codes->end())
                          : std::vector<std::string>();
}

void Attach(EpisodeRecord& record, RecordTrace& trace, ExplainNames names) {
  record.trace = &trace;
  trace.names = names.names;
  trace.plainNames = names.plain;
  trace.receivedDiagnoses = Received(record, items::kDiagnosis);
  trace.receivedProcedures = Received(record, items::kProcedure);
  // Room for what a record's steps mostly note, so that the lists are not
  // copied as they grow.
  trace.steps.reserve(kStepsNoted);
  trace.codes.reserve(trace.receivedDiagnoses.size() + trace.receivedProcedures.size() + 4);
  trace.values.reserve(4);
}

// Gives the spell and each episode its part of the trace.
void AttachTrace(SpellRecord& spell, GroupingTrace& trace, ExplainNames names) {
  trace.episodes.resize(spell.episodes.size());
  Attach(spell, trace.spell, names);
  for (size_t i = 0; i < spell.episodes.size(); ++i) {
    Attach(spell.episodes[i], trace.episodes[i], names);
  }
}

// `trace` is null for the plain answer.
unsigned Answer(const ModeRegistry& modes, const char* request, char* output, unsigned outputSize,
                GroupingTrace* trace, ExplainNames names) {
  BoundedOutputStream stream(output, outputSize);
  ResponseWriter writer(stream);
  SpellRecord spell;
  GroupingRequest parsed;
  if (!request || !ReadRequest(request, parsed, spell)) {
    writer.WriteEmpty();
    return stream.count();
  }
  if (trace) AttachTrace(spell, *trace, names);
  auto found = modes.find(parsed.method);
  IModeProcessor* ran = nullptr;
  if (found == modes.end()) {
    spell.errors.emplace_back("PLUGIN", kUnknownMethod);
    if (trace) trace->spell.addVerdict("", kUnknownMethod);
  } else if (RunMode(*found->second, spell)) {
    ran = found->second;
  } else {
    spell.errors.emplace_back("PLUGIN", kModeFailed);
    if (trace) trace->spell.addVerdict("", kModeFailed);
  }
  if (trace) CompleteTraces(spell);
  writer.Write(spell, ran, parsed, trace);
  return stream.count();
}

// Written without allocating, for when memory has run out.
unsigned WriteEmptyDocument(char* output, unsigned outputSize) {
  // A new stream starts at position 0, so this overwrites whatever a broken-off answer had stored.
  // With room for three bytes the count is 3: two braces and the NUL.
  BoundedOutputStream stream(output, outputSize);
  stream.put('{');
  stream.put('}');
  stream.Terminate();
  return stream.count();
}

}  // namespace

unsigned AnswerRequest(const ModeRegistry& modes, RecordArena& arena, const char* request,
                       char* output, unsigned outputSize) {
  if (!output || outputSize < kMinimumResponseBuffer) return 0;
  const RecordArena::Scope call(arena);
  try {
    return Answer(modes, request, output, outputSize, nullptr, {});
  } catch (...) {
    return WriteEmptyDocument(output, outputSize);
  }
}

unsigned AnswerExplained(const ModeRegistry& modes, RecordArena& arena, ExplainNames names,
                         const char* request, char* output, unsigned outputSize) {
  if (!output || outputSize < kMinimumResponseBuffer) return 0;
  const RecordArena::Scope call(arena);
  try {
    GroupingTrace trace;
    return Answer(modes, request, output, outputSize, &trace, names);
  } catch (...) {
    return WriteEmptyDocument(output, outputSize);
  }
}

}  // namespace talvik
