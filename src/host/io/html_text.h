// Html: text made safe to stand in an HTML element or a quoted attribute
// value, for the pages the command writes (the comparison and the report).
#ifndef TALVIK_HOST_IO_HTML_TEXT_H_
#define TALVIK_HOST_IO_HTML_TEXT_H_

#include <string>
#include <string_view>

namespace talvik::host {

std::string Html(std::string_view text);

}  // namespace talvik::host

#endif  // TALVIK_HOST_IO_HTML_TEXT_H_
