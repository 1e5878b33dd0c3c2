// LeadingInteger: numbers read from record text the lenient way atoi reads them
// (leading blanks and a sign, digits up to the first other character, 0 when
// there are none), saturating at the 32-bit range instead of overflowing. The
// result is 64-bit so that sums of a few such numbers cannot overflow either.
// LeadingNumber is the same reading for the callers that must tell "no digits"
// or "beyond 32 bits" apart from a number.
#ifndef TALVIK_MODEL_LEADING_INTEGER_H_
#define TALVIK_MODEL_LEADING_INTEGER_H_

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace talvik {

// The number `text` begins with, its magnitude capped one past the 32-bit
// range (so a value outside it stays outside); none when no digit follows the
// blanks and the sign.
inline std::optional<int64_t> LeadingNumber(std::string_view text) {
  constexpr int64_t kCap = int64_t{std::numeric_limits<int32_t>::max()} + 2;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), kCap);
  }
  return negative ? -value : value;
}

// The leading number of `text` within the 32-bit range; 0 when there is none.
inline int64_t LeadingInteger(std::string_view text) {
  return std::clamp<int64_t>(LeadingNumber(text).value_or(0), std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max());
}

// The leading number of `text` when there is one and it fits 32 bits.
inline std::optional<int32_t> LeadingInt32(std::string_view text) {
  const std::optional<int64_t> value = LeadingNumber(text);
  if (!value || *value < std::numeric_limits<int32_t>::min() ||
      *value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(*value);
}

}  // namespace talvik

#endif  // TALVIK_MODEL_LEADING_INTEGER_H_
