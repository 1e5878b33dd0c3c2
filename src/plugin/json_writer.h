// The compact JSON writer of the response and the schema. Strings are escaped as
// JSON requires and nothing more: quotation mark and backslash, \b \t \n \f \r,
// other control characters as \u00XX with upper-case hex digits; every other
// byte is copied as it is (no validation or re-encoding of UTF-8).
#ifndef TALVIK_PLUGIN_JSON_WRITER_H_
#define TALVIK_PLUGIN_JSON_WRITER_H_

#include <rapidjson/writer.h>

#include <string_view>

#include "plugin/bounded_output_stream.h"

namespace talvik {

using JsonWriter = rapidjson::Writer<BoundedOutputStream, rapidjson::UTF8<>, rapidjson::UTF8<>,
                                     rapidjson::CrtAllocator, rapidjson::kWriteNoFlags>;

inline void WriteKey(JsonWriter& writer, std::string_view key) {
  writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
}

inline void WriteString(JsonWriter& writer, std::string_view text) {
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

}  // namespace talvik

#endif  // TALVIK_PLUGIN_JSON_WRITER_H_
