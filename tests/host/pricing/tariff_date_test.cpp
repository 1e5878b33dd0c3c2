// Dates of tariff rows and records, and the validity ranges they fall in.
#include "host/pricing/tariff_date.h"

#include <gtest/gtest.h>

namespace talvik::host {
namespace {

// A tariff file must write YYYY-MM-DD, while a record may also leave the dashes out, so "20210401"
// is refused by parseIso but read by parseRecord. Both check the calendar: 29 February passes for
// 2024, a leap year, and fails for 2021.
TEST(TariffDateTest, ReadsTariffAndRecordDates) {
  EXPECT_EQ(TariffDate::parseIso("2021-04-01")->iso(), "2021-04-01");
  EXPECT_EQ(TariffDate::parseRecord("20210401"), TariffDate::parseIso("2021-04-01"));
  EXPECT_EQ(TariffDate::parseRecord("2021-04-01"), TariffDate::parseIso("2021-04-01"));
  EXPECT_EQ(TariffDate::parseIso("2024-02-29")->iso(), "2024-02-29");
  // The trailing space and "2021-4-1" show that the whole text must have the form, with no
  // trimming or padding.
  for (const char* bad : {"2021-02-29", "2021-13-01", "2021-4-1", "20210401", "2021/04/01", "",
                          "2021-04-01 ", "abcd-ef-gh"}) {
    EXPECT_FALSE(TariffDate::parseIso(bad).has_value()) << bad;
  }
  // Seven and nine digits are refused, and 30 February in either form.
  for (const char* bad : {"20210230", "2021040", "202104011", "2021-02-30", "x0210401"}) {
    EXPECT_FALSE(TariffDate::parseRecord(bad).has_value()) << bad;
  }
}

TEST(TariffDateTest, RangesHoldTheirFirstAndLastDay) {
  const DateRange year{*TariffDate::parseIso("2021-04-01"), TariffDate::parseIso("2022-03-31")};
  EXPECT_TRUE(year.contains(*TariffDate::parseIso("2021-04-01")));
  EXPECT_TRUE(year.contains(*TariffDate::parseIso("2022-03-31")));
  EXPECT_FALSE(year.contains(*TariffDate::parseIso("2021-03-31")));
  EXPECT_FALSE(year.contains(*TariffDate::parseIso("2022-04-01")));
  const DateRange open{*TariffDate::parseIso("2022-03-31"), std::nullopt};
  EXPECT_TRUE(open.contains(*TariffDate::parseIso("4999-12-31")));
  EXPECT_TRUE(year.overlaps(open));  // they share 2022-03-31
  const DateRange next{*TariffDate::parseIso("2022-04-01"), std::nullopt};
  // Ranges that merely adjoin share no day: one ends on 2022-03-31, the other begins on
  // 2022-04-01. Both directions are asked, as overlap must not depend on the order.
  EXPECT_FALSE(year.overlaps(next));
  EXPECT_FALSE(next.overlaps(year));
  EXPECT_TRUE(open.overlaps(next));
  EXPECT_EQ(year.text(), "2021-04-01 to 2022-03-31");
  EXPECT_EQ(next.text(), "2022-04-01 on");
}

}  // namespace
}  // namespace talvik::host
