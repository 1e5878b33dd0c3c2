/*
 * Parses deeply nested requests iteratively, keeping open containers off the call stack.
 */
#include <rapidjson/reader.h>

#include "plugin/request_filler.h"

namespace talvik {

bool ReadNestedRequest(const char* text, GroupingRequest& request, SpellRecord& spell) {
  RequestFiller handler(request, spell);
  // Valid JSON still yields false when its root object lacks "Group".
  return ReadInPlace<rapidjson::kParseIterativeFlag>(text, handler) && handler.understood();
}

}  // namespace talvik
