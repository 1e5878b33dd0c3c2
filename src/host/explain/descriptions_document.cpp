/*
 * Streams the item descriptions and then the loaded codes straight into JSON text, without
 * building a document first.
 */
#include "host/explain/descriptions_document.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string_view>

#include "model/data_item_descriptions.h"

namespace talvik::host {

namespace {

// The length is passed because a string_view need not end in a null character; the writer does the
// escaping.
void Text(rapidjson::Writer<rapidjson::StringBuffer>& writer, std::string_view text) {
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

}  // namespace

std::string DescriptionsDocument(const CodeDescriptions& codes) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("Items");
  writer.StartObject();
  for (const auto& [name, text] : ItemDescriptions()) {
    writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    Text(writer, text);
  }
  writer.EndObject();
  writer.Key("Codes");
  writer.StartObject();
  // The map is walked in key order, so the same entries give the same text in whatever order the
  // file lists them.
  for (const auto& [code, text] : codes.entries()) {
    writer.Key(code.data(), static_cast<rapidjson::SizeType>(code.size()));
    Text(writer, text);
  }
  writer.EndObject();
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace talvik::host
