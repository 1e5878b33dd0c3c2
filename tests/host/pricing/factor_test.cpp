// Factor: an exact decimal multiplier, applied to money rounded once by the
// tariff set's rule.
#include "host/pricing/factor.h"

#include <gtest/gtest.h>

#include <optional>

namespace talvik::host {
namespace {

// A factor is held as whole millionths, so "0.95" reads as 950,000. The refused texts mark the
// limits: a seventh decimal place even when it is zero, four digits before the point, zero, a
// sign, and a point without digits on both sides.
TEST(FactorTest, ReadsPositiveDecimalsOfAtMostSixPlaces) {
  struct Case {
    const char* text;
    std::optional<int64_t> millionths;
  };
  const Case cases[] = {
      {"1", 1'000'000},       {"1.0450", 1'045'000},   {"0.95", 950'000},
      {"0.000001", 1},        {"999.5", 999'500'000},  {"1.0000000", std::nullopt},
      {"0", std::nullopt},    {"0.000", std::nullopt}, {"-1.05", std::nullopt},
      {"1000", std::nullopt}, {"1,05", std::nullopt},  {"", std::nullopt},
      {".5", std::nullopt},   {"1.", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Factor> factor = Factor::parse(c.text);
    // Stops the test on a mismatch, since the comparison below dereferences the expected value
    // whenever the text was read.
    ASSERT_EQ(factor.has_value(), c.millionths.has_value()) << c.text;
    if (factor) {
      EXPECT_EQ(factor->millionths(), *c.millionths) << c.text;
      // The text comes back as written: "1.0450" keeps its last zero, which 1,045,000 millionths
      // alone could not tell.
      EXPECT_EQ(factor->text(), c.text);
    }
  }
}

TEST(FactorTest, RoundsTheProductAsTheRuleSays) {
  struct Case {
    int64_t amount;  // minor units
    const char* factor;
    // Down is towards zero and up away from it: -1000.5 gives -1000 and -1001.
    int64_t halfUp, halfEven, down, up;
  };
  const Case cases[] = {
      {420000, "1.0450", 438900, 438900, 438900, 438900},  // exact: no rounding
      {1000, "1.0005", 1001, 1000, 1000, 1001},            // 1000.5: a tie, even below
      {1000, "1.0015", 1002, 1002, 1001, 1002},            // 1001.5: a tie, even above
      {1000, "1.0004", 1000, 1000, 1000, 1001},            // 1000.4
      {1000, "1.0006", 1001, 1001, 1000, 1001},            // 1000.6
      {333, "0.9850", 328, 328, 328, 329},                 // 328.005
      {-1000, "1.0005", -1001, -1000, -1000, -1001},       // ties away from zero
      {0, "1.5", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.amount) + " x " + c.factor);
    // Dereferenced unchecked, so each factor in the table must be one that parse accepts.
    const Factor factor = *Factor::parse(c.factor);
    const Money amount = Money::fromMinor(c.amount);
    EXPECT_EQ(factor.apply(amount, RoundingRule::kHalfUp).minor(), c.halfUp);
    EXPECT_EQ(factor.apply(amount, RoundingRule::kHalfEven).minor(), c.halfEven);
    EXPECT_EQ(factor.apply(amount, RoundingRule::kDown).minor(), c.down);
    EXPECT_EQ(factor.apply(amount, RoundingRule::kUp).minor(), c.up);
  }
}

TEST(FactorTest, TheLargestAmountTimesTheLargestFactorDoesNotOverflow) {
  // The product, about 10^24, exceeds 64 bits before the division, while the result, just under
  // 10^18, fits. The exact quotient ends in .000001, which rounding down drops.
  const Money largest = *Money::parse("9999999999999.99", 2);
  // 999,999,999,999,999 × 999,999,999 / 1,000,000, rounded down.
  EXPECT_EQ(Factor::parse("999.999999")->apply(largest, RoundingRule::kDown).minor(),
            999'999'998'999'999'000);
}

TEST(RoundingRuleTest, NamesReadBack) {
  // Listed by hand: a new rule is tested only once added here.
  for (RoundingRule rule :
       {RoundingRule::kHalfUp, RoundingRule::kHalfEven, RoundingRule::kDown, RoundingRule::kUp}) {
    EXPECT_EQ(ParseRoundingRule(RoundingRuleName(rule)), rule);
  }
  // An unknown name gives no rule, not a default one.
  EXPECT_FALSE(ParseRoundingRule("nearest").has_value());
}

}  // namespace
}  // namespace talvik::host
