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
  out += '"';
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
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
