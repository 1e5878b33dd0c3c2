#include "host/pricing/money.h"

namespace talvik::host {
namespace {

// Amounts stay below ten to the fifteenth minor units: a tariff price is far
// smaller, and products with stays and unit counts cannot overflow.
constexpr int64_t kLargestMinor = 999'999'999'999'999;

int64_t PowerOfTen(int exponent) {
  int64_t value = 1;
  for (int i = 0; i < exponent; ++i) value *= 10;
  return value;
}

std::string Digits(uint64_t whole, bool grouped) {
  std::string digits = std::to_string(whole);
  if (!grouped) return digits;
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Format(int64_t minor, int decimals, bool grouped) {
  const uint64_t magnitude =
      minor < 0 ? static_cast<uint64_t>(-(minor + 1)) + 1 : static_cast<uint64_t>(minor);
  const auto unit = static_cast<uint64_t>(PowerOfTen(decimals));
  std::string out = minor < 0 ? "-" : "";
  out += Digits(magnitude / unit, grouped);
  if (decimals > 0) {
    std::string fraction = std::to_string(magnitude % unit);
    out += '.';
    out.append(static_cast<size_t>(decimals) - fraction.size(), '0');
    out += fraction;
  }
  return out;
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
  if (whole.empty() || (point != std::string_view::npos && fraction.empty()) ||
      fraction.size() > static_cast<size_t>(decimals)) {
    return std::nullopt;
  }
  int64_t minor = 0;
  for (std::string_view part : {whole, fraction}) {
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      minor = minor * 10 + (c - '0');
      if (minor > kLargestMinor) return std::nullopt;
    }
  }
  const int64_t scale = PowerOfTen(decimals - static_cast<int>(fraction.size()));
  if (minor > kLargestMinor / scale) return std::nullopt;
  minor *= scale;
  return Money(negative ? -minor : minor);
}

std::string Money::plain(int decimals) const { return Format(minor_, decimals, false); }

std::string Money::grouped(int decimals) const { return Format(minor_, decimals, true); }

}  // namespace talvik::host
