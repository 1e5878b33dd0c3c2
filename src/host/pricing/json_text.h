// Appending a JSON string to a text: escaped as JSON requires and nothing
// more (quotation mark and backslash, \b \t \n \f \r, other control characters
// as \u00XX), every other byte copied as it is, the text between escapes as
// whole runs. For the price members written once per record.
#ifndef TALVIK_HOST_PRICING_JSON_TEXT_H_
#define TALVIK_HOST_PRICING_JSON_TEXT_H_

#include <string>
#include <string_view>

namespace talvik::host {

// Appends `text` in quotation marks.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_JSON_TEXT_H_
