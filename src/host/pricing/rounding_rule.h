// RoundingRule: how a tariff set rounds an amount that falls between two minor
// units, which only a provider factor's multiplication makes. The manifest
// names the rule; every other sum of a price is exact.
#ifndef TALVIK_HOST_PRICING_ROUNDING_RULE_H_
#define TALVIK_HOST_PRICING_ROUNDING_RULE_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace talvik::host {

enum class RoundingRule {
  kHalfUp,    // "half-up": to the nearest, a tie away from zero
  kHalfEven,  // "half-even": to the nearest, a tie to the even neighbour
  kDown,      // "down": toward zero
  kUp,        // "up": away from zero
};

// The rule a manifest names; nothing for another name.
std::optional<RoundingRule> ParseRoundingRule(std::string_view name);
std::string_view RoundingRuleName(RoundingRule rule);

// Wide enough for any amount times any factor; a compiler extension, hence
// the keyword that keeps pedantic warnings quiet about it.
__extension__ typedef __int128 WideInt;

// numerator / denominator rounded to a whole number by `rule`; `denominator`
// is positive.
int64_t DivideRounded(WideInt numerator, int64_t denominator, RoundingRule rule);

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_ROUNDING_RULE_H_
