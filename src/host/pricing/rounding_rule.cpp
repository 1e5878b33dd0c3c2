/*
 * Turns rounding rules into their manifest names and back through one shared table, and divides
 * integers by a given rule.
 */
#include "host/pricing/rounding_rule.h"

#include <array>
#include <utility>

namespace talvik::host {
namespace {

constexpr std::array<std::pair<RoundingRule, std::string_view>, 4> kNames{{
    {RoundingRule::kHalfUp, "half-up"},
    {RoundingRule::kHalfEven, "half-even"},
    {RoundingRule::kDown, "down"},
    {RoundingRule::kUp, "up"},
}};

}  // namespace

std::optional<RoundingRule> ParseRoundingRule(std::string_view name) {
  for (const auto& [rule, text] : kNames) {
    if (text == name) return rule;
  }
  return std::nullopt;
}

// Empty for a value that the table does not hold.
std::string_view RoundingRuleName(RoundingRule rule) {
  for (const auto& [known, text] : kNames) {
    if (known == rule) return text;
  }
  return {};
}

int64_t DivideRounded(WideInt numerator, int64_t denominator, RoundingRule rule) {
  // Rounding works on the magnitude and the sign returns at the end, so both signs round alike: -5
  // / 2 has quotient 2 and remainder 1, a tie, which gives -3 half-up and -2 half-even.
  const bool negative = numerator < 0;
  const WideInt magnitude = negative ? -numerator : numerator;
  WideInt quotient = magnitude / denominator;
  const WideInt remainder = magnitude % denominator;
  if (remainder != 0) {
    const WideInt twice = remainder * 2;
    switch (rule) {
      case RoundingRule::kHalfUp:
        if (twice >= denominator) ++quotient;
        break;
      case RoundingRule::kHalfEven:
        if (twice > denominator || (twice == denominator && quotient % 2 != 0)) ++quotient;
        break;
      case RoundingRule::kDown:
        break;
      case RoundingRule::kUp:
        ++quotient;
        break;
    }
  }
  // The caller must keep the rounded quotient within 64 bits.
  return static_cast<int64_t>(negative ? -quotient : quotient);
}

}  // namespace talvik::host
