#include "host/pricing/json_text.h"

namespace talvik::host {
namespace {

// For each byte: 0 when it is copied as it is, else the letter after the
// backslash ('u' for the \u00XX form).
struct EscapeTable {
  char letter[256] = {};
  constexpr EscapeTable() {
    for (int c = 0; c < 0x20; ++c) letter[c] = 'u';
    letter[static_cast<unsigned char>('\b')] = 'b';
    letter[static_cast<unsigned char>('\t')] = 't';
    letter[static_cast<unsigned char>('\n')] = 'n';
    letter[static_cast<unsigned char>('\f')] = 'f';
    letter[static_cast<unsigned char>('\r')] = 'r';
    letter[static_cast<unsigned char>('"')] = '"';
    letter[static_cast<unsigned char>('\\')] = '\\';
  }
};
constexpr EscapeTable kEscape;

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  size_t plain = 0;
  while (plain < text.size() && kEscape.letter[static_cast<unsigned char>(text[plain])] == 0) {
    ++plain;
  }
  // Nearly every text escapes nothing: written in one piece, quotes and all.
  if (plain == text.size()) {
    const size_t at = out.size();
    out.resize(at + text.size() + 2);
    char* to = out.data() + at;
    to[0] = '"';
    text.copy(to + 1, text.size());
    to[text.size() + 1] = '"';
    return;
  }
  out += '"';
  size_t run = 0;
  for (size_t i = plain; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const char letter = kEscape.letter[byte];
    if (letter == 0) continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    const char escaped[6] = {'\\', letter, '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
    out.append(escaped, letter == 'u' ? 6 : 2);
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

}  // namespace talvik::host
