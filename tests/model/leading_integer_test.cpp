#include "model/leading_integer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace talvik {
namespace {

// One lenient reading, three answers: the saturated number (0 without digits),
// the 32-bit number or none, and the raw leading number or none.
TEST(LeadingIntegerTest, ReadsTheNumberTheTextBeginsWith) {
  struct Case {
    const char* text;
    int64_t saturated;
    std::optional<int32_t> exact;
    std::optional<int64_t> leading;
  };
  const Case cases[] = {
      {"42", 42, 42, 42},
      {" \t\n+17years", 17, 17, 17},
      {"-0009x", -9, -9, -9},
      {"", 0, std::nullopt, std::nullopt},
      {"   ", 0, std::nullopt, std::nullopt},
      {"-", 0, std::nullopt, std::nullopt},
      {"+-1", 0, std::nullopt, std::nullopt},
      {"x12", 0, std::nullopt, std::nullopt},
      {"1 2", 1, 1, 1},
      {"2147483647", 2147483647, 2147483647, 2147483647},
      {"-2147483648", -2147483648LL, -2147483647 - 1, -2147483648LL},
      {"2147483648", 2147483647, std::nullopt, 2147483648LL},
      {"-2147483649", -2147483648LL, std::nullopt, -2147483649LL},
      {"99999999999999999999999", 2147483647, std::nullopt, 2147483649LL},
      {"-99999999999999999999999", -2147483648LL, std::nullopt, -2147483649LL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeadingInteger(c.text), c.saturated) << '"' << c.text << '"';
    EXPECT_EQ(LeadingInt32(c.text), c.exact) << '"' << c.text << '"';
    EXPECT_EQ(LeadingNumber(c.text), c.leading) << '"' << c.text << '"';
  }
}

// Only the text given is read: a view that ends before further digits stops there.
TEST(LeadingIntegerTest, StopsAtTheEndOfTheView) {
  const std::string text = "20210405";
  EXPECT_EQ(LeadingNumber(std::string_view(text).substr(0, 4)), 2021);
  EXPECT_EQ(LeadingNumber(std::string_view(text).substr(4, 2)), 4);
}

}  // namespace
}  // namespace talvik
