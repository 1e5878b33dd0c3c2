#include "plugin/request_reader.h"

#include <rapidjson/reader.h>

#include "plugin/request_filler.h"

namespace talvik {

namespace {

// Requests nest five deep; the reader that recurses needs stack for each level,
// so a request nesting more than this inside a container it ignores is read
// again by the reader that does not.
constexpr long kRecursiveNesting = 32;

}  // namespace

bool ReadRequest(const char* text, GroupingRequest& request, SpellRecord& spell) {
  // The reader that recurses takes about 4 % fewer instructions of a call than
  // the one that does not (process_bench's CountProcess on apc-generated,
  // 1,531 M -> 1,464 M).
  {
    RequestFiller handler(request, spell, kRecursiveNesting);
    if (ReadInPlace<rapidjson::kParseDefaultFlags>(text, handler)) return handler.understood();
    if (!handler.tooDeep()) return false;
  }
  // What was read before the read stopped is read again from the start.
  request = GroupingRequest();
  spell.items.clear();
  spell.arrays.clear();
  spell.episodes.clear();
  return ReadNestedRequest(text, request, spell);
}

}  // namespace talvik
