// Factor: a provider's multiplier on its prices, an exact decimal such as
// "1.0450" held in millionths, so that multiplying money by it is integer
// arithmetic rounded once, by the tariff set's rule.
#ifndef TALVIK_HOST_PRICING_FACTOR_H_
#define TALVIK_HOST_PRICING_FACTOR_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/pricing/money.h"
#include "host/pricing/rounding_rule.h"

namespace talvik::host {

class Factor {
 public:
  static constexpr int kMaxDecimals = 6;

  // "1", "0.95", "1.0450": a positive decimal of at most six decimals and
  // below a thousand; nothing for anything else.
  static std::optional<Factor> parse(std::string_view text);

  int64_t millionths() const { return millionths_; }
  // As the tariff set wrote it.
  const std::string& text() const { return text_; }
  // amount × factor, rounded to a whole minor unit.
  Money apply(Money amount, RoundingRule rule) const;

  bool operator==(const Factor& other) const { return millionths_ == other.millionths_; }

 private:
  Factor(int64_t millionths, std::string text) : millionths_(millionths), text_(std::move(text)) {}

  int64_t millionths_;
  std::string text_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_FACTOR_H_
