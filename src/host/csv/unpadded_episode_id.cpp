/*
 * Tells a badly written episode number from other invalid Ids by parsing it and writing it again,
 * and words the warning for a count of them.
 */
#include "host/csv/unpadded_episode_id.h"

#include <charconv>
#include <string_view>
#include <system_error>

#include "host/csv/csv_input_layout.h"
#include "model/grouping_error.h"
#include "model/item_names.h"

namespace talvik::host {

namespace {

std::string_view Member(const rapidjson::Value& error, const char* key) {
  auto it = error.FindMember(key);
  if (it == error.MemberEnd() || !it->value.IsString()) return {};
  return std::string_view(it->value.GetString(), it->value.GetStringLength());
}

}  // namespace

bool IsUnpaddedEpisodeId(const rapidjson::Value& error) {
  // Both the field and the exact message must match, so an Id refused with another message is not
  // counted.
  if (!error.IsObject() || Member(error, "Field") != items::kId.text() ||
      Member(error, "Message") != MessageText(kMessageInvalid)) {
    return false;
  }
  const std::string_view value = Member(error, "Value");
  // An Id that starts with a zero has not lost one, so "001" is left out here although it is not
  // the usual form either.
  if (value.empty() || value.front() == '0') return false;
  size_t number = 0;
  const auto [end, problem] = std::from_chars(value.data(), value.data() + value.size(), number);
  // "1" parses whole and is written "01", so it counts; "10" is written the same and does not, and
  // "1a" stops before its end.
  return problem == std::errc() && end == value.data() + value.size() &&
         NumberedEpisodeId(number) != value;
}

std::string UnpaddedEpisodeIdWarning(uint64_t records) {
  return std::to_string(records) + (records == 1 ? " record has" : " records have") +
         " an episode Id without its leading zero (\"1\" for \"" + NumberedEpisodeId(1) +
         "\"), which is invalid: episodes are numbered " + NumberedEpisodeId(1) + ", " +
         NumberedEpisodeId(2) +
         ", ... in their spell. A reader that takes the column for numbers drops the zero: "
         "read it as text (pandas: read_csv(..., dtype=str))";
}

}  // namespace talvik::host
