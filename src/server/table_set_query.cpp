#include "server/table_set_query.h"

#include <cctype>
#include <cstdlib>

namespace talvik::server {

namespace {

// False on an escape that is not '%' and two hex digits.
bool PercentDecode(std::string_view text, std::string& decoded) {
  decoded.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      return false;
    }
    decoded +=
        static_cast<char>(std::strtol(std::string(text.substr(i + 1, 2)).c_str(), nullptr, 16));
    i += 2;
  }
  return true;
}

// For a message: the text with every byte that does not show as itself in
// plain ASCII put as '?'.
std::string Shown(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (c < 0x21 || c > 0x7e) c = '?';
  }
  return shown;
}

}  // namespace

TableSetQuery ParseTableSetQuery(std::string_view target) {
  TableSetQuery query;
  const size_t mark = target.find('?');
  if (mark == std::string_view::npos) return query;
  std::string_view rest = target.substr(mark + 1);
  rest = rest.substr(0, rest.find('#'));
  bool named = false;
  while (!rest.empty()) {
    const size_t amp = rest.find('&');
    const std::string_view parameter = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (parameter.empty()) continue;  // "?tables=a&" or "?&tables=a"
    const size_t equals = parameter.find('=');
    if (parameter.substr(0, equals) != "tables" || equals == std::string_view::npos) {
      query.problem = "the query gives " + Shown(parameter) + ": only ?tables=NAME is taken";
      return query;
    }
    if (named) {
      query.problem = "the query gives ?tables= twice";
      return query;
    }
    named = true;
    if (!PercentDecode(parameter.substr(equals + 1), query.name)) {
      query.problem = "?tables= holds a % that escapes no character";
      return query;
    }
    if (query.name.empty()) {
      query.problem = "?tables= names no table set";
      return query;
    }
  }
  return query;
}

}  // namespace talvik::server
