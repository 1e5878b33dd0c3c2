/*
 * Appends a JSON array of errors to a string as readable text, leaving out the parts an error does
 * not have.
 */
#include "cli/error_text.h"

#include <string_view>

namespace talvik::cli {

namespace {

// A missing or non-string member gives an empty view; otherwise the view points into the JSON
// value, which must outlive it.
std::string_view Member(const rapidjson::Value& error, const char* key) {
  auto it = error.FindMember(key);
  if (it == error.MemberEnd() || !it->value.IsString()) return {};
  return std::string_view(it->value.GetString(), it->value.GetStringLength());
}

}  // namespace

void AppendErrorsText(std::string& out, const rapidjson::Value& errors) {
  if (!errors.IsArray()) return;
  bool first = true;
  for (const auto& error : errors.GetArray()) {
    if (!error.IsObject()) continue;
    if (!first) out += " | ";
    // Cleared only after the object check, so skipped elements leave no stray separator.
    first = false;
    out += Member(error, "Field");
    std::string_view index = Member(error, "Index");
    if (!index.empty()) {
      out += '[';
      out += index;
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

}  // namespace talvik::cli
