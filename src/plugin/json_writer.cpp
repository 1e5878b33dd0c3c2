#include "plugin/json_writer.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// One bit for each of the 16 bytes of `bytes` that needs escaping, the first
// byte's the lowest.
unsigned EscapeMask(__m128i bytes) {
  // Unsigned: a byte is a control character when the lesser of it and 0x1F is itself.
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
  const __m128i quote = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
  const __m128i backslash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(control, _mm_or_si128(quote, backslash))));
}

unsigned EscapeMask(const char* block) {
  return EscapeMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block)));
}

// The first byte to escape among the 4 to 15 bytes from `i` to `size`, read as
// two overlapping pieces of 8 (or 4) bytes, the one that starts at `i` in the
// low half of the block and the one that ends at `size` in the high half; the
// rest of the block is a byte never escaped.
template <typename Piece>
size_t NextEscapeInShortTail(const char* data, size_t i, size_t size) {
  Piece first;
  Piece last;
  std::memcpy(&first, data + i, sizeof first);
  std::memcpy(&last, data + size - sizeof last, sizeof last);
  __m128i block;
  if constexpr (sizeof(Piece) == 8) {
    block = _mm_set_epi64x(static_cast<int64_t>(last), static_cast<int64_t>(first));
  } else {
    block = _mm_set_epi32(0x61616161, 0x61616161, static_cast<int>(last), static_cast<int>(first));
  }
  const unsigned mask = EscapeMask(block);
  constexpr unsigned kFirst = (1u << sizeof(Piece)) - 1;
  if (const unsigned inFirst = mask & kFirst) return i + std::countr_zero(inFirst);
  if (const unsigned inLast = mask >> sizeof(Piece)) {
    return size - sizeof(Piece) + std::countr_zero(inLast);
  }
  return size;
}
#endif

// The position of the first byte from `from` on that needs escaping, or the
// text's size when there is none. Text is passed over 16 bytes at a time where
// the processor has SSE2, else eight at a time. With SSE2 the last bytes of a
// text of at least 16 are read as the 16 that end it, the ones before `from`
// masked off, and a shorter text's as two overlapping pieces.
size_t NextEscape(std::string_view text, size_t from) {
  const char* const data = text.data();
  const size_t size = text.size();
  size_t i = from;
#if defined(__SSE2__)
  for (; i + 16 <= size; i += 16) {
    if (const unsigned mask = EscapeMask(data + i)) return i + std::countr_zero(mask);
  }
  if (i < size && size >= 16) {
    const size_t start = size - 16;
    const unsigned mask = EscapeMask(data + start) >> (i - start);
    return mask != 0 ? i + std::countr_zero(mask) : size;
  }
  if (i + 8 <= size) return NextEscapeInShortTail<uint64_t>(data, i, size);
  if (i + 4 <= size) return NextEscapeInShortTail<uint32_t>(data, i, size);
#endif
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    if (NeedsEscape(word)) break;
  }
  for (; i < size; ++i) {
    if (kEscape.letter[static_cast<unsigned char>(data[i])] != 0) return i;
  }
  return size;
}

}  // namespace

bool NeedsEscaping(std::string_view text) { return NextEscape(text, 0) != text.size(); }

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
  for (size_t i = NextEscape(text, 0); i < text.size(); i = NextEscape(text, run)) {
    stream_.write(text.substr(run, i - run));
    run = i + 1;
    const auto byte = static_cast<unsigned char>(text[i]);
    const char letter = kEscape.letter[byte];
    const char escaped[6] = {'\\', letter, '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
    stream_.write(std::string_view(escaped, letter == 'u' ? 6 : 2));
  }
  stream_.write(text.substr(run));
  stream_.put('"');
}

}  // namespace talvik
