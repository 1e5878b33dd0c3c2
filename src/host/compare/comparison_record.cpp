/*
 * Writes the two results of one input record as a single JSON line, and finds the spell Id in a
 * response. The text overload parses both results and hands them to the parsed one, which builds
 * the object in a local buffer, appends it to the caller's string and returns the Id it wrote.
 * Whether a result parsed decides its form: JSON is copied in as it stands, other text becomes a
 * JSON string.
 */
#include "host/compare/comparison_record.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace talvik::host {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void String(Writer& writer, std::string_view text) {
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

bool IdOf(const rapidjson::Document& result, std::string& id) {
  // FindMember may only be called on an object, so arrays, numbers and failed parses leave here
  // first, with `id` untouched.
  if (result.HasParseError() || !result.IsObject()) return false;
  auto member = result.FindMember("Id");
  if (member == result.MemberEnd() || !member->value.IsString()) return false;
  id.assign(member->value.GetString(), member->value.GetStringLength());
  return true;
}

// The spell's Id from the first result that is an object with one.
std::string IdOf(const rapidjson::Document& first, const rapidjson::Document& second) {
  std::string id;
  // The second result is asked only when the first gives no Id; if neither does, the Id stays
  // empty and is still written, as "".
  if (!IdOf(first, id)) IdOf(second, id);
  return id;
}

void Result(Writer& writer, std::string_view key, const rapidjson::Document& parsed,
            std::string_view text) {
  String(writer, key);
  if (!parsed.HasParseError()) {
    // RawValue copies the text unchecked, which only a successful parse permits; member order and
    // number spelling stay as the response had them.
    writer.RawValue(text.data(), text.size(), parsed.GetType());
  } else {
    String(writer, text);
  }
}

}  // namespace

std::string ResponseSpellId(std::string_view response) {
  rapidjson::Document parsed;
  parsed.Parse(response.data(), response.size());
  std::string id;
  IdOf(parsed, id);
  return id;
}

std::string AppendComparisonRecord(std::string& out, uint64_t line, std::string_view mode,
                                   const ResponseDifference& difference, const ResultKeys& keys,
                                   std::string_view first, std::string_view second) {
  // The two temporaries live until the call returns, so the references taken from them hold
  // throughout.
  return AppendComparisonRecord(out, line, mode, difference, keys, ParsedResponse(first),
                                ParsedResponse(second));
}

std::string AppendComparisonRecord(std::string& out, uint64_t line, std::string_view mode,
                                   const ResponseDifference& difference, const ResultKeys& keys,
                                   const ParsedResponse& first, const ParsedResponse& second) {
  const rapidjson::Document& a = first.document;
  const rapidjson::Document& b = second.document;
  rapidjson::StringBuffer buffer;
  Writer writer(buffer);
  writer.StartObject();
  writer.Key("Line");
  writer.Uint64(line);
  writer.Key("Group");
  String(writer, mode);
  writer.Key("Id");
  std::string id = IdOf(a, b);
  String(writer, id);
  writer.Key("Differences");
  writer.StartArray();
  for (const std::string& field : difference.fields) String(writer, field);
  writer.EndArray();
  Result(writer, keys.first, a, first.text);
  Result(writer, keys.second, b, second.text);
  writer.EndObject();
  out.append(buffer.GetString(), buffer.GetSize());
  out += '\n';
  return id;
}

}  // namespace talvik::host
