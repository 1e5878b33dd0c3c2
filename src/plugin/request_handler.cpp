#include "plugin/request_handler.h"

#include "plugin/bounded_output_stream.h"
#include "plugin/request_reader.h"
#include "plugin/response_writer.h"

namespace talvik {

namespace {

const char kUnknownMethod[] = "Unknown grouping method, please use APC/ACC/PCC/NAC/EM/NCC/RENAL";
const char kModeFailed[] = "Internal grouping processor error";

// True when the mode ran; a failure it raises instead of reporting counts as not.
bool RunMode(IModeProcessor& mode, SpellRecord& spell) {
  try {
    return mode.Process(spell);
  } catch (...) {
    return false;
  }
}

unsigned Answer(const ModeRegistry& modes, const char* request, char* output, unsigned outputSize) {
  BoundedOutputStream stream(output, outputSize);
  ResponseWriter writer(stream);
  SpellRecord spell;
  GroupingRequest parsed;
  if (!request || !ReadRequest(request, parsed, spell)) {
    writer.WriteEmpty();
    return stream.count();
  }
  auto found = modes.find(parsed.method);
  IModeProcessor* ran = nullptr;
  if (found == modes.end()) {
    spell.errors.emplace_back("PLUGIN", kUnknownMethod);
  } else if (RunMode(*found->second, spell)) {
    ran = found->second;
  } else {
    spell.errors.emplace_back("PLUGIN", kModeFailed);
  }
  writer.Write(spell, ran, parsed);
  return stream.count();
}

// Written without allocating, for when memory has run out.
unsigned WriteEmptyDocument(char* output, unsigned outputSize) {
  BoundedOutputStream stream(output, outputSize);
  stream.put('{');
  stream.put('}');
  stream.Terminate();
  return stream.count();
}

}  // namespace

unsigned AnswerRequest(const ModeRegistry& modes, const char* request, char* output,
                       unsigned outputSize) {
  if (!output || outputSize < kMinimumResponseBuffer) return 0;
  try {
    return Answer(modes, request, output, outputSize);
  } catch (...) {
    return WriteEmptyDocument(output, outputSize);
  }
}

}  // namespace talvik
