/*
 * Walks the field lines of a request head once and returns at the first fault found. Each line is
 * checked for its ending, then its name, then its value, so the later checks can rely on the
 * earlier ones. Fields that decide the body's length or the host get stricter checks, and are
 * counted so that a second one is refused even when it repeats the same value.
 */
#include "server/request_head_fault.h"

#include <algorithm>
#include <cctype>

namespace talvik::server {

namespace {

// A space is not among these, so "Host : a" is refused for the blank before its colon.
bool IsTokenChar(unsigned char c) {
  return std::isalnum(c) ||
         std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Tabs, spaces, visible characters and bytes of UTF-8 or another 8-bit text;
// no other control character.
bool IsValueChar(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7f); }

// A host name's characters as a URL writes them, without percent escapes: the
// library would decode those, and the Host checked would not be the one sent.
bool IsHostNameChar(unsigned char c) {
  return std::isalnum(c) ||
         std::string_view("-._~!$&'()*+,;=").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsAddressChar(unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; }

// Characters are passed as unsigned because the <cctype> functions are undefined for negative
// values other than EOF. An empty text passes, so callers that need content test for it
// themselves.
template <typename Predicate>
bool AllOf(std::string_view text, Predicate predicate) {
  return std::all_of(text.begin(), text.end(),
                     [&](char c) { return predicate(static_cast<unsigned char>(c)); });
}

bool IsDecimal(std::string_view text) {
  return !text.empty() && AllOf(text, [](unsigned char c) { return std::isdigit(c) != 0; });
}

bool SameName(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// "name", "name:port" or "[v6 address]:port", the port decimal and at most
// 65535. An empty Host is left to the server's own check, which names it.
bool IsHost(std::string_view host) {
  if (host.empty()) return true;
  std::string_view rest;
  if (host.front() == '[') {
    const size_t close = host.find(']');
    // A bracket closing at index 1 is "[]", which holds no address.
    if (close == std::string_view::npos || close == 1 ||
        !AllOf(host.substr(1, close - 1), IsAddressChar)) {
      return false;
    }
    rest = host.substr(close + 1);
  } else {
    // Splitting at the first colon refuses a v6 address without brackets: "fe80::1" leaves ":1" as
    // its port, which is not decimal.
    const size_t colon = host.find(':');
    const std::string_view name = host.substr(0, colon);
    if (name.empty() || !AllOf(name, IsHostNameChar)) return false;
    rest = colon == std::string_view::npos ? std::string_view() : host.substr(colon);
  }
  if (rest.empty()) return true;
  const std::string_view port = rest.substr(1);
  // "name:" with nothing after the colon passes. The digit and length tests come before std::stoul
  // so that it cannot throw: "99999" is converted and found too large, while "000080" is refused
  // for its six digits.
  return rest.front() == ':' && (port.empty() || (IsDecimal(port) && port.size() <= 5 &&
                                                  std::stoul(std::string(port)) <= 65535));
}

}  // namespace

std::string RequestHeadFault(std::string_view head) {
  size_t lineEnd = head.find('\n');  // of the request line
  int lengths = 0;
  int codings = 0;
  int hosts = 0;
  while (lineEnd != std::string_view::npos && lineEnd + 1 < head.size()) {
    const size_t start = lineEnd + 1;
    lineEnd = head.find('\n', start);
    // Without a further LF the count is huge and substr cuts it to the rest of the head; the next
    // test then refuses the line.
    std::string_view line = head.substr(start, lineEnd - start);
    if (lineEnd == std::string_view::npos || line.empty() || line.back() != '\r') {
      return "ends a line without CR LF";
    }
    line.remove_suffix(1);
    if (line.empty()) break;  // the end of the head
    // The CR before the LF is already gone, so one found here stands inside the line.
    if (line.find('\r') != std::string_view::npos) return "holds a CR that ends no line";
    if (line.front() == ' ' || line.front() == '\t') return "folds a field onto a second line";
    const size_t colon = line.find(':');
    const std::string_view name = line.substr(0, colon);
    if (colon == std::string_view::npos || name.empty() || !AllOf(name, IsTokenChar)) {
      return "has a line that is no field (Name: value)";
    }
    const std::string_view value = TrimSpace(line.substr(colon + 1));
    if (!AllOf(value, IsValueChar)) {
      return "holds a control character in its " + std::string(name) + " field";
    }
    if (SameName(name, "Content-Length")) {
      if (++lengths > 1) return "gives Content-Length twice";
      // This also refuses an empty value and a list such as "5, 5".
      if (!IsDecimal(value)) return "gives a Content-Length that is not a decimal number";
    } else if (SameName(name, "Transfer-Encoding")) {
      if (++codings > 1) return "gives Transfer-Encoding twice";
      // The whole value must be the one word, so "gzip, chunked" is refused as well.
      if (!SameName(value, "chunked")) return "gives a Transfer-Encoding other than chunked";
    } else if (SameName(name, "Host")) {
      if (++hosts > 1) return "gives Host twice";
      if (!IsHost(value))
        return "gives a Host other than a name or address with an optional numeric port";
    }
  }
  // Judged after the loop because the two fields may come in either order.
  if (lengths > 0 && codings > 0) return "gives both Content-Length and Transfer-Encoding";
  return {};
}

}  // namespace talvik::server
