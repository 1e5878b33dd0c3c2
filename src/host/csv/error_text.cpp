/*
 * Writes error objects one after the other as text, leaving out the brackets, quotes or
 * parentheses of a part that is absent, empty or not a string.
 */
#include "host/csv/error_text.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace talvik::host {

namespace {

// The view points into the JSON value and holds only as long as that does.
std::string_view Member(const rapidjson::Value& error, const char* key) {
  auto it = error.FindMember(key);
  if (it == error.MemberEnd() || !it->value.IsString()) return {};
  return std::string_view(it->value.GetString(), it->value.GetStringLength());
}

// The response counts list elements from 0; people, the page and the
// numbered CSV columns (Diagnosis_1 is the first diagnosis) count from 1.
std::string ElementNumber(std::string_view index) {
  uint64_t value = 0;
  const auto [end, problem] = std::from_chars(index.data(), index.data() + index.size(), value);
  // Text that is not wholly a number stays as it is, and so does the largest value, which would
  // wrap to 0: "0" gives "1", "2x" stays "2x".
  if (problem != std::errc() || end != index.data() + index.size() || value == UINT64_MAX) {
    return std::string(index);
  }
  return std::to_string(value + 1);
}

}  // namespace

void AppendErrorsText(std::string& out, const rapidjson::Value& errors) {
  if (!errors.IsArray()) return;
  bool first = true;
  for (const auto& error : errors.GetArray()) {
    if (!error.IsObject()) continue;
    // A flag decides this, not whether `out` is empty, because the caller's text may already be in
    // it.
    if (!first) out += " | ";
    first = false;
    out += Member(error, "Field");
    std::string_view index = Member(error, "Index");
    if (!index.empty()) {
      out += '[';
      out += ElementNumber(index);
      out += ']';
    }
    std::string_view value = Member(error, "Value");
    if (!value.empty()) {
      out += " \"";
      out += value;
      out += '"';
    }
    out += ": ";
    out += Member(error, "Message");
    std::string_view section = Member(error, "Section");
    if (!section.empty()) {
      out += " (";
      out += section;
      out += ')';
    }
  }
}

}  // namespace talvik::host
