#include "plugin/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

// Whether any of the eight bytes of `word` needs escaping: one below 0x20, a
// quotation mark or a backslash. Exact as a whole (bytes from 0x80 on never
// match), so that a run of text is passed over eight bytes at a time.
constexpr bool NeedsEscape(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  const uint64_t control = (word - kOnes * 0x20) & ~word & kHigh;
  const uint64_t quote = word ^ (kOnes * '"');
  const uint64_t backslash = word ^ (kOnes * '\\');
  return (control | ((quote - kOnes) & ~quote & kHigh) |
          ((backslash - kOnes) & ~backslash & kHigh)) != 0;
}

}  // namespace

bool NeedsEscaping(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return kEscape.letter[static_cast<unsigned char>(c)] != 0; });
}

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
  size_t i = 0;
  while (i < text.size()) {
    if (i + 8 <= text.size()) {
      uint64_t word;
      std::memcpy(&word, text.data() + i, sizeof word);
      if (!NeedsEscape(word)) {
        i += 8;
        continue;
      }
    }
    // The block that holds a byte to escape (or the last, shorter one), byte by byte.
    for (const size_t end = std::min(text.size(), i + 8); i < end; ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      const char letter = kEscape.letter[byte];
      if (letter == 0) continue;
      stream_.write(text.substr(run, i - run));
      run = i + 1;
      const char escaped[6] = {'\\', letter, '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
      stream_.write(std::string_view(escaped, letter == 'u' ? 6 : 2));
    }
  }
  stream_.write(text.substr(run));
  stream_.put('"');
}

}  // namespace talvik
