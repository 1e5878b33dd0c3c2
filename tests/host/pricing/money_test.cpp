// Money: exact decimal text in and out, in whole minor units.
#include "host/pricing/money.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace talvik::host {
namespace {

// Each case gives a text, the decimals of the currency and the minor units expected, or nullopt
// where the text must be refused. Missing decimals are filled up, so "1250.5" at two decimals
// reads as 125050, but surplus ones are refused, not rounded.
TEST(MoneyTest, ReadsDecimalTextExactly) {
  struct Case {
    const char* text;
    int decimals;
    std::optional<int64_t> minor;
  };
  const Case cases[] = {
      {"1250", 2, 125000},
      {"1250.5", 2, 125050},
      {"1250.50", 2, 125050},
      {"0.07", 2, 7},
      {"-3.25", 2, -325},
      {"+3.25", 2, 325},
      {"0.1", 2, 10},  // no binary fraction in the way: 0.1 is ten minor units
      {"12", 0, 12},
      {"1.2345", 4, 12345},
      {"999999999999.99", 2, 99999999999999},
      {"1.234", 2, std::nullopt},  // more decimals than the set's
      {"12.5", 0, std::nullopt},
      {"", 2, std::nullopt},
      {".5", 2, std::nullopt},
      {"5.", 2, std::nullopt},
      {"1,000.00", 2, std::nullopt},
      {" 1.00", 2, std::nullopt},
      {"1e3", 2, std::nullopt},
      {"-", 2, std::nullopt},
      {"99999999999999999999", 2, std::nullopt},  // beyond what an amount may hold
      {"1.00", 5, std::nullopt},                  // more decimals than any currency
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Money> money = Money::parse(c.text, c.decimals);
    // An assertion, not an expectation: it ends the test before the expected value of a refused
    // text could be dereferenced.
    ASSERT_EQ(money.has_value(), c.minor.has_value());
    if (money) {
      EXPECT_EQ(money->minor(), *c.minor);
    }
  }
}

// Grouping affects the whole units alone: 99999 stays "999.99", 100000 becomes "1,000.00", and the
// four decimals of "1.2345" get no comma. The round trip uses the plain text, since parse refuses
// commas.
TEST(MoneyTest, WritesPlainAndGroupedText) {
  struct Case {
    int64_t minor;
    int decimals;
    const char* plain;
    const char* grouped;
  };
  const Case cases[] = {
      {300000, 2, "3000.00", "3,000.00"},
      {7, 2, "0.07", "0.07"},
      {0, 2, "0.00", "0.00"},
      {-123456, 2, "-1234.56", "-1,234.56"},
      {123456789, 2, "1234567.89", "1,234,567.89"},
      {100000, 2, "1000.00", "1,000.00"},
      {99999, 2, "999.99", "999.99"},
      {3000, 0, "3000", "3,000"},
      {12345, 4, "1.2345", "1.2345"},
  };
  for (const Case& c : cases) {
    const Money money = Money::fromMinor(c.minor);
    EXPECT_EQ(money.plain(c.decimals), c.plain);
    EXPECT_EQ(money.grouped(c.decimals), c.grouped);
    // What is written reads back as the same amount.
    EXPECT_EQ(Money::parse(c.plain, c.decimals), money) << c.plain;
  }
}

// The range is the same on both sides of zero, so the largest amount times -1 still fits, while
// one minor unit past either end gives an empty optional. The product with INT64_MAX / 2 would
// overflow 64 bits, so the limit has to be found without relying on a wrapped result.
TEST(MoneyTest, SumsAndProductsBeyondTheLargestAmountAreNone) {
  const Money largest = Money::fromMinor(Money::kLargestMinor);
  EXPECT_EQ(largest.plus(Money::fromMinor(-1))->minor(), Money::kLargestMinor - 1);
  EXPECT_FALSE(largest.plus(Money::fromMinor(1)).has_value());
  EXPECT_FALSE(Money::fromMinor(-Money::kLargestMinor).plus(Money::fromMinor(-1)).has_value());
  EXPECT_EQ(Money::fromMinor(25000).times(12)->minor(), 300000);
  EXPECT_FALSE(largest.times(2).has_value());
  EXPECT_FALSE(Money::fromMinor(INT64_MAX / 2).times(3).has_value());  // beyond 64 bits too
  EXPECT_EQ(largest.times(-1)->minor(), -Money::kLargestMinor);
}

}  // namespace
}  // namespace talvik::host
