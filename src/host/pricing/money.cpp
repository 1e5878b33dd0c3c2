/*
 * Converts amounts between decimal text and whole minor units, and adds and multiplies them, with
 * integer arithmetic alone. Reading and writing both scale by a power of ten taken from the
 * caller's number of decimals, so the same number must be used for both or the amount shifts.
 * Input that does not fit, and results beyond the limit, come back as nothing instead of being
 * rounded or clamped.
 */
#include "host/pricing/money.h"

namespace talvik::host {
namespace {

int64_t PowerOfTen(int exponent) {
  int64_t value = 1;
  for (int i = 0; i < exponent; ++i) value *= 10;
  return value;
}

// Appends `minor` as a decimal of `decimals` places, the whole part's
// thousands separated by commas when `grouped`.
void Format(int64_t minor, int decimals, bool grouped, std::string& out) {
  // Negating the lowest int64 would overflow, so one is added before the negation and given back
  // once the value is unsigned.
  const uint64_t magnitude =
      minor < 0 ? static_cast<uint64_t>(-(minor + 1)) + 1 : static_cast<uint64_t>(minor);
  const auto unit = static_cast<uint64_t>(PowerOfTen(decimals));
  char digits[48];  // the longest: an int64 of 19 digits, 6 commas, a point, 4 decimals, a sign
  char* const end = digits + sizeof digits;
  char* begin = end;
  // Digits are written from the end of the buffer backwards, lowest first: 300000 with 2 decimals
  // and grouping places "00", the point, "000", a comma, then "3", giving "3,000.00".
  uint64_t fraction = magnitude % unit;
  for (int i = 0; i < decimals; ++i, fraction /= 10)
    *--begin = static_cast<char>('0' + fraction % 10);
  if (decimals > 0) *--begin = '.';
  uint64_t whole = magnitude / unit;
  int placed = 0;
  // Runs at least once, so that 5 with 2 decimals reads "0.05" and not ".05".
  do {
    if (grouped && placed > 0 && placed % 3 == 0) *--begin = ',';
    *--begin = static_cast<char>('0' + whole % 10);
    whole /= 10;
    ++placed;
  } while (whole > 0);
  if (minor < 0) *--begin = '-';
  out.append(begin, static_cast<size_t>(end - begin));
}

}  // namespace

std::optional<Money> Money::parse(std::string_view text, int decimals) {
  if (decimals < 0 || decimals > kMaxDecimals) return std::nullopt;
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Refuses "", "-", ".5" and "12.", and surplus decimals even when they are zeros.
  if (whole.empty() || (point != std::string_view::npos && fraction.empty()) ||
      fraction.size() > static_cast<size_t>(decimals)) {
    return std::nullopt;
  }
  int64_t minor = 0;
  for (std::string_view part : {whole, fraction}) {
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      minor = minor * 10 + (c - '0');
      // Checked after each digit, so the next multiplication by ten cannot overflow however long
      // the text is.
      if (minor > kLargestMinor) return std::nullopt;
    }
  }
  // Makes up the decimals left out: "1250.5" with 2 decimals has given 12505, which times 10 is
  // 125050.
  const int64_t scale = PowerOfTen(decimals - static_cast<int>(fraction.size()));
  // Compared by division because the product itself, up to about 10^19, could overflow.
  if (minor > kLargestMinor / scale) return std::nullopt;
  minor *= scale;
  return Money(negative ? -minor : minor);
}

std::optional<Money> Money::plus(Money other) const {
  int64_t sum = 0;
  // The overflow check comes first, since the limit can only be tested on a sum that fits 64 bits.
  if (__builtin_add_overflow(minor_, other.minor_, &sum)) return std::nullopt;
  const Money result(sum);
  return result.withinLimit() ? std::optional<Money>(result) : std::nullopt;
}

std::optional<Money> Money::times(int64_t quantity) const {
  int64_t product = 0;
  if (__builtin_mul_overflow(minor_, quantity, &product)) return std::nullopt;
  const Money result(product);
  return result.withinLimit() ? std::optional<Money>(result) : std::nullopt;
}

std::string Money::plain(int decimals) const {
  std::string out;
  appendPlain(out, decimals);
  return out;
}

void Money::appendPlain(std::string& out, int decimals) const {
  Format(minor_, decimals, false, out);
}

std::string Money::grouped(int decimals) const {
  std::string out;
  appendGrouped(out, decimals);
  return out;
}

void Money::appendGrouped(std::string& out, int decimals) const {
  Format(minor_, decimals, true, out);
}

}  // namespace talvik::host
