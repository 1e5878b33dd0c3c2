#include "plugin/json_writer.h"

#include <charconv>
#include <cstdlib>

namespace talvik {

namespace {

// For each byte: 0 when it is copied as it is, else the letter after the
// backslash ('u' for the \u00XX form).
struct EscapeTable {
  char letter[256] = {};
  constexpr EscapeTable() {
    for (int c = 0; c < 0x20; ++c) letter[c] = 'u';
    set('\b', 'b');
    set('\t', 't');
    set('\n', 'n');
    set('\f', 'f');
    set('\r', 'r');
    set('"', '"');
    set('\\', '\\');
  }
  constexpr void set(char byte, char escaped) {
    letter[static_cast<unsigned char>(byte)] = escaped;
  }
};
constexpr EscapeTable kEscape;

}  // namespace

void JsonWriter::integer(int64_t value) {
  separate();
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  stream_.write(std::string_view(digits, static_cast<size_t>(end - digits)));
}

void JsonWriter::open(char bracket) {
  separate();
  stream_.put(bracket);
  // The writer's callers nest a few levels deep; deeper is a fault in them.
  if (depth_ == kMaxDepth) std::abort();
  first_[++depth_] = true;
}

void JsonWriter::quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  stream_.put('"');
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const char letter = kEscape.letter[byte];
    if (letter == 0) continue;
    stream_.write(text.substr(run, i - run));
    run = i + 1;
    const char escaped[6] = {'\\', letter, '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
    stream_.write(std::string_view(escaped, letter == 'u' ? 6 : 2));
  }
  stream_.write(text.substr(run));
  stream_.put('"');
}

}  // namespace talvik
