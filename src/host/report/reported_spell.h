// ReportedSpell: one spell as the report counts it: its grouping method and
// Id, the request it was grouped from (when the report grouped it) and the
// response, each as text and read, and the input line of each of its
// episodes' records.
#ifndef TALVIK_HOST_REPORT_REPORTED_SPELL_H_
#define TALVIK_HOST_REPORT_REPORTED_SPELL_H_

#include <rapidjson/document.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace talvik::host {

struct ReportedSpell {
  std::string_view mode;  // one the tables answer to, else kUnknownModeName
  std::string_view id;
  // Null, with an empty text, when the records are `talvik group` output or
  // were never grouped (a line that is no request).
  const rapidjson::Value* request = nullptr;
  std::string_view requestText;
  const rapidjson::Value* response = nullptr;
  std::string_view responseText;
  // The line of each episode's record in order; at least one, the first.
  std::vector<uint64_t> lines;

  // The line of the `episode`th record (from 0), else the last known.
  uint64_t lineOf(size_t episode) const {
    return lines.empty() ? 0 : lines[episode < lines.size() ? episode : lines.size() - 1];
  }
};

// The member `key` of `object` as text; empty when it is missing or no string.
inline std::string_view TextMember(const rapidjson::Value& object, const char* key) {
  if (!object.IsObject()) return {};
  auto it = object.FindMember(key);
  if (it == object.MemberEnd() || !it->value.IsString()) return {};
  return std::string_view(it->value.GetString(), it->value.GetStringLength());
}

// The array member `key` of `object`, or null.
inline const rapidjson::Value* ArrayMember(const rapidjson::Value& object, const char* key) {
  if (!object.IsObject()) return nullptr;
  auto it = object.FindMember(key);
  return it != object.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
}

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_REPORTED_SPELL_H_
