#include "host/batch/valid_utf8.h"

#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace talvik::host {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed character at `at`, or 0 when none begins
// there; `subpart` is then how many bytes the replacement stands for (the
// longest prefix of a well-formed sequence, at least one byte).
size_t CharacterLength(const unsigned char* at, size_t left, size_t& subpart) {
  const unsigned char lead = at[0];
  size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    subpart = 1;
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    const bool fits =
        i < left && (i == 1 ? at[i] >= low && at[i] <= high : at[i] >= 0x80 && at[i] <= 0xBF);
    if (!fits) {
      subpart = i;
      return 0;
    }
  }
  return length;
}

// Where the first byte of `text` at or after `at` that is not ASCII stands,
// or its size: responses are nearly all ASCII, so this is where the time
// goes. Sixteen bytes at a time where the machine tests so many at once.
size_t NextNonAscii(const unsigned char* text, size_t at, size_t size) {
#ifdef __SSE2__
  while (size - at >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(bytes));
    if (mask != 0) return at + static_cast<size_t>(std::countr_zero(mask));
    at += 16;
  }
#endif
  while (size - at >= 8) {
    uint64_t word;
    std::memcpy(&word, text + at, sizeof word);
    if ((word & 0x8080808080808080ULL) != 0) break;
    at += 8;
  }
  while (at < size && text[at] < 0x80) ++at;
  return at;
}

// Where the first ill-formed sequence of `text` begins, or its size.
size_t FirstInvalid(const unsigned char* text, size_t size) {
  size_t at = 0;
  while (at < size) {
    at = NextNonAscii(text, at, size);
    if (at == size) break;
    size_t subpart = 0;
    const size_t length = CharacterLength(text + at, size - at, subpart);
    if (length == 0) return at;
    at += length;
  }
  return size;
}

}  // namespace

void AppendValidUtf8(std::string& out, std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t at = FirstInvalid(bytes, text.size());
  out.append(text.substr(0, at));
  while (at < text.size()) {
    size_t subpart = 0;
    const size_t length = CharacterLength(bytes + at, text.size() - at, subpart);
    if (length == 0) {
      out.append(kReplacement);
      at += subpart;
      continue;
    }
    const size_t end = at + length + FirstInvalid(bytes + at + length, text.size() - at - length);
    out.append(text.substr(at, end - at));
    at = end;
  }
}

}  // namespace talvik::host
