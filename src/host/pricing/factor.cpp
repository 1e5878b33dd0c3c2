/*
 * Parses a decimal into whole millionths by reading its digits as one integer and scaling that up,
 * with no floating point involved.
 */
#include "host/pricing/factor.h"

namespace talvik::host {

std::optional<Factor> Factor::parse(std::string_view text) {
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Both "1." and ".5" are refused. At most nine digits pass, so the value cannot overflow.
  if (whole.empty() || whole.size() > 3 || (point != std::string_view::npos && fraction.empty()) ||
      fraction.size() > static_cast<size_t>(kMaxDecimals)) {
    return std::nullopt;
  }
  int64_t millionths = 0;
  for (std::string_view part : {whole, fraction}) {
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      millionths = millionths * 10 + (c - '0');
    }
  }
  // For "0.95" the digits give 95, and four more tens make 950000.
  for (size_t i = fraction.size(); i < static_cast<size_t>(kMaxDecimals); ++i) millionths *= 10;
  if (millionths == 0) return std::nullopt;
  return Factor(millionths, std::string(text));
}

Money Factor::apply(Money amount, RoundingRule rule) const {
  // Widened before multiplying, since the product may not fit in 64 bits.
  const WideInt product = static_cast<WideInt>(amount.minor()) * millionths_;
  return Money::fromMinor(DivideRounded(product, 1'000'000, rule));
}

}  // namespace talvik::host
