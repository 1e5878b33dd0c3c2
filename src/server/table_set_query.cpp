#include "server/table_set_query.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <vector>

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

// A parameter a query may give, once: its name and what it names, for a
// message ("table set").
struct QueryParameter {
  std::string_view name;
  std::string_view names;
  std::string* value;  // percent-decoded; left empty when not given
};

// Reads `target`'s query into the parameters; what is wrong with it, or "".
std::string ReadQuery(std::string_view target, std::initializer_list<QueryParameter> parameters,
                      std::string_view taken) {
  const size_t mark = target.find('?');
  if (mark == std::string_view::npos) return "";
  std::string_view rest = target.substr(mark + 1);
  rest = rest.substr(0, rest.find('#'));
  std::vector<std::string_view> given;
  while (!rest.empty()) {
    const size_t amp = rest.find('&');
    const std::string_view parameter = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (parameter.empty()) continue;  // "?tables=a&" or "?&tables=a"
    const size_t equals = parameter.find('=');
    const std::string_view name = parameter.substr(0, equals);
    const QueryParameter* known = nullptr;
    for (const QueryParameter& candidate : parameters) {
      if (candidate.name == name) known = &candidate;
    }
    if (known == nullptr || equals == std::string_view::npos) {
      return "the query gives " + Shown(parameter) + ": only " + std::string(taken) + " taken";
    }
    if (std::find(given.begin(), given.end(), name) != given.end()) {
      return "the query gives ?" + std::string(name) + "= twice";
    }
    given.push_back(name);
    if (!PercentDecode(parameter.substr(equals + 1), *known->value)) {
      return "?" + std::string(name) + "= holds a % that escapes no character";
    }
    if (known->value->empty()) {
      return "?" + std::string(name) + "= names no " + std::string(known->names);
    }
  }
  return "";
}

}  // namespace

TableSetQuery ParseTableSetQuery(std::string_view target) {
  TableSetQuery query;
  query.problem = ReadQuery(target, {{"tables", "table set", &query.name}}, "?tables=NAME is");
  return query;
}

PriceQuery ParsePriceQuery(std::string_view target) {
  PriceQuery query;
  query.problem = ReadQuery(
      target, {{"tables", "table set", &query.tables}, {"tariffs", "tariff set", &query.tariffs}},
      "?tables=NAME and ?tariffs=NAME are");
  return query;
}

}  // namespace talvik::server
