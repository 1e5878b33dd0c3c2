#include "plugin/request_reader.h"

#include <rapidjson/reader.h>

#include <string>

#include "model/record_allocator.h"
#include "plugin/reader_stack_memory.h"
#include "plugin/request_filler.h"

namespace talvik {

bool ReadRequest(const char* text, GroupingRequest& request, SpellRecord& spell) {
  // Read in place from a copy beside the records: the reader then unescapes
  // each string where it stands instead of copying it byte by byte to a stack
  // of its own, and hands over names that need no copy.
  std::basic_string<char, std::char_traits<char>, RecordAllocator<char>> copy(text);
  RequestFiller handler(request, spell);
  ReaderStackMemory stackMemory;
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, ReaderStackMemory> reader(
      &stackMemory);
  rapidjson::InsituStringStream stream(copy.data());
  constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag;
  if (reader.Parse<kFlags>(stream, handler).IsError()) return false;
  return handler.understood();
}

}  // namespace talvik
