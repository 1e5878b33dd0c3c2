// LeadingInteger: numbers read from record text the lenient way atoi reads them
// (leading blanks and a sign, digits up to the first other character, 0 when
// there are none), saturating at the 32-bit range instead of overflowing. The
// result is 64-bit so that sums of a few such numbers cannot overflow either.
#ifndef TALVIK_MODEL_LEADING_INTEGER_H_
#define TALVIK_MODEL_LEADING_INTEGER_H_

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

namespace talvik {

inline int64_t LeadingInteger(std::string_view text) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), kMax + 1);
  }
  return std::clamp<int64_t>(negative ? -value : value, kMin, kMax);
}

}  // namespace talvik

#endif  // TALVIK_MODEL_LEADING_INTEGER_H_
