#include "host/pricing/json_cursor.h"

#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace talvik::host {
namespace {

// Values nested deeper than this, where the scan skips them, are declined.
constexpr int kMostDepth = 16;
// Longer numbers, and those with an exponent, are declined: RapidJSON may
// refuse them.
constexpr size_t kLongestNumber = 15;

// Whether a string's scan stops at `c`: its closing quote, an escape, or a
// control character, which JSON does not allow unescaped.
bool StopsString(char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }

}  // namespace

// Sixteen bytes at a time where the machine compares so many at once, else
// eight, since nearly every byte of a text is in a string. (For each
// eight-byte test, the lowest byte flagged is exact; bytes above it may be
// flagged wrongly.)
const char* JsonCursor::StringStop(const char* at, const char* end) {
#ifdef __SSE2__
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i highestControl = _mm_set1_epi8(0x1F);
  while (end - at >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // A byte is a control character when it is its own minimum with 0x1F.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, highestControl), bytes);
    const __m128i stops = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)), control);
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (mask != 0) return at + std::countr_zero(mask);
    at += 16;
  }
#endif
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  while (end - at >= 8) {
    uint64_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    const uint64_t quotes = bytes ^ (kOnes * '"');
    const uint64_t escapes = bytes ^ (kOnes * '\\');
    const uint64_t flagged = (((quotes - kOnes) & ~quotes) | ((escapes - kOnes) & ~escapes) |
                              ((bytes - kOnes * 0x20) & ~bytes)) &
                             kHighBits;
    if (flagged != 0) return at + (std::countr_zero(flagged) >> 3);
    at += 8;
  }
  while (at < end && !StopsString(*at)) ++at;
  return at;
}

bool JsonCursor::number(std::string_view& text) {
  next();
  const char* begin = at_;
  if (at_ < end_ && *at_ == '-') ++at_;
  if (at_ < end_ && *at_ == '0') {
    ++at_;
  } else if (!digits()) {
    return false;
  }
  if (at_ < end_ && *at_ == '.') {
    ++at_;
    if (!digits()) return false;
  }
  if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) return false;
  text = std::string_view(begin, static_cast<size_t>(at_ - begin));
  return text.size() <= kLongestNumber;
}
bool JsonCursor::literal(bool& value) {
  next();
  for (std::string_view word :
       {std::string_view("true"), std::string_view("false"), std::string_view("null")}) {
    if (static_cast<size_t>(end_ - at_) >= word.size() &&
        std::string_view(at_, word.size()) == word) {
      at_ += word.size();
      value = word == "true";
      return true;
    }
  }
  return false;
}
bool JsonCursor::skip(int depth) {
  std::string_view ignored;
  bool flag = false;
  switch (next()) {
    case '"':
      return string(ignored);
    case 't':
    case 'f':
    case 'n':
      return literal(flag);
    case '{': {
      if (depth >= kMostDepth) return false;
      ++at_;
      if (take('}')) return true;
      do {
        if (!string(ignored) || !take(':') || !skip(depth + 1)) return false;
      } while (take(','));
      return take('}');
    }
    case '[': {
      if (depth >= kMostDepth) return false;
      ++at_;
      if (take(']')) return true;
      do {
        if (!skip(depth + 1)) return false;
      } while (take(','));
      return take(']');
    }
    default:
      return number(ignored);
  }
}
bool JsonCursor::digits() {
  const char* begin = at_;
  while (at_ < end_ && *at_ >= '0' && *at_ <= '9') ++at_;
  return at_ > begin;
}
}  // namespace talvik::host
