// Money: an amount in whole minor units of a currency (pence, cents), never in
// binary floating point, so that every sum is exact. Amounts are read from and
// written as decimal text with the number of decimals a tariff set gives.
#ifndef TALVIK_HOST_PRICING_MONEY_H_
#define TALVIK_HOST_PRICING_MONEY_H_

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talvik::host {

class Money {
 public:
  // The most decimals an amount may have: enough for any currency.
  static constexpr int kMaxDecimals = 4;
  // The largest amount, in minor units, either way of zero: far beyond any
  // price, and small enough that it times a factor (below a thousand) stays
  // inside 64 bits.
  static constexpr int64_t kLargestMinor = 999'999'999'999'999;

  constexpr Money() = default;
  static constexpr Money fromMinor(int64_t minor) { return Money(minor); }

  // "1250", "1250.5", "1250.50", "-3.25" with at most `decimals` digits after
  // the point; no thousands separators, blanks or exponents. Nothing when the
  // text is not such an amount or is too large to hold.
  static std::optional<Money> parse(std::string_view text, int decimals);

  constexpr int64_t minor() const { return minor_; }

  // "3000.00": machine output.
  std::string plain(int decimals) const;
  void appendPlain(std::string& out, int decimals) const;
  // "3,000.00": text for people, thousands separated by commas.
  std::string grouped(int decimals) const;
  void appendGrouped(std::string& out, int decimals) const;

  // The sum and the product; nothing when it is beyond the largest amount.
  std::optional<Money> plus(Money other) const;
  std::optional<Money> times(int64_t quantity) const;
  // Exact for any two amounts within the largest and their factored values.
  constexpr Money operator-(Money other) const { return Money(minor_ - other.minor_); }
  constexpr bool withinLimit() const { return minor_ >= -kLargestMinor && minor_ <= kLargestMinor; }
  constexpr auto operator<=>(const Money&) const = default;

 private:
  constexpr explicit Money(int64_t minor) : minor_(minor) {}

  int64_t minor_ = 0;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_MONEY_H_
