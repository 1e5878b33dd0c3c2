// Day counts and date checks on CCYYMMDD text, as the critical care modes use them.
#include "modes/dates.h"

#include <gtest/gtest.h>

#include <string>

namespace talvik {
namespace {

// Table-driven checks of three functions that share one idea of a date. DaysBetween answers with
// one number that carries three outcomes: a signed count of days, 0 when either text cannot be
// read at all, and -1 when both can be read but one is not a real date. So 0 can also mean the
// same day and -1 can also mean one day earlier. IsValidDate takes the parts as numbers, and
// IsValidDateText gives one false for both kinds of bad text. Each suite pairs a row struct with a
// fixture and a list of rows.
struct DaysCase {
  // Streamed into the failure message, because the row has no printer of its own and GoogleTest
  // would otherwise show only its bytes.
  const char* what;
  std::string from;
  std::string to;
  int days;
};

// Empty on purpose: it only carries the row type. TEST_P defines the check, and the instantiation
// below supplies the rows to run it with.
class DaysBetweenTest : public ::testing::TestWithParam<DaysCase> {};

// The order of arguments sets the sign: a discharge earlier than the start counts down, as in
// 20210405 to 20210401 giving -4.
TEST_P(DaysBetweenTest, CountsWholeDays) {
  const DaysCase& c = GetParam();
  EXPECT_EQ(DaysBetween(c.from, c.to), c.days) << c.what;
}

// Read as four, two and two characters, "2021 4 1" gives 2021, 4 and 1, a real date one day before
// 20210402. "21-04-01" splits into "21-0", "4-" and "01"; its parts start with digits, so it is
// read, but year 21 is out of range and the result is -1, not 0. "2021/4/1" has the month part
// "/4", which cannot be read, so it gives 0. The whole range is 3417 years with 829 leap days:
// 3417 * 365 + 829 - 1 = 1248033.
INSTANTIATE_TEST_SUITE_P(
    Cases, DaysBetweenTest,
    ::testing::Values(DaysCase{"same day", "20210401", "20210401", 0},
                      DaysCase{"four days on", "20210401", "20210405", 4},
                      DaysCase{"discharge before start", "20210405", "20210401", -4},
                      DaysCase{"over a year end", "20201231", "20210101", 1},
                      DaysCase{"over a leap day", "20200228", "20200301", 2},
                      DaysCase{"no leap day in 2021", "20210228", "20210301", 1},
                      DaysCase{"whole supported range", "15830101", "49991231", 1248033},
                      // Lengths other than 8 are not read at all.
                      DaysCase{"separators make ten characters", "2021-04-01", "20210405", 0},
                      DaysCase{"seven characters", "2021041", "20210405", 0},
                      DaysCase{"nine characters", "202104011", "20210405", 0},
                      DaysCase{"empty start", "", "20210405", 0},
                      DaysCase{"empty discharge", "20210401", "", 0},
                      // Eight characters whose parts do not all start with a digit.
                      DaysCase{"letters", "ABCDEFGH", "20210405", 0},
                      DaysCase{"slash before the month", "2021/4/1", "20210405", 0},
                      DaysCase{"discharge part without digits", "20210401", "2021XX05", 0},
                      // Parts read leniently, then checked as dates.
                      DaysCase{"blank-padded parts", "2021 4 1", "20210402", 1},
                      DaysCase{"signed parts", "2021+4+1", "20210402", 1},
                      DaysCase{"negative month", "2021-4-1", "20210402", -1},
                      DaysCase{"two-digit year with dashes", "21-04-01", "20210402", -1},
                      // Invalid dates.
                      DaysCase{"29 February outside a leap year", "20210229", "20210301", -1},
                      DaysCase{"29 February 1900 (century)", "19000229", "19000301", -1},
                      DaysCase{"29 February 2000 (fourth century)", "20000229", "20000301", 1},
                      DaysCase{"29 February 2020", "20200229", "20200301", 1},
                      DaysCase{"last day before 1583", "15821231", "15830101", -1},
                      DaysCase{"first day of 1583", "15830101", "15830102", 1},
                      DaysCase{"last day of 4999", "49991230", "49991231", 1},
                      DaysCase{"year 5000", "49991231", "50000101", -1},
                      DaysCase{"month 13", "20211301", "20211302", -1},
                      DaysCase{"month 00", "20210001", "20210402", -1},
                      DaysCase{"day 00", "20210400", "20210402", -1},
                      DaysCase{"31 April", "20210431", "20210501", -1},
                      DaysCase{"valid start, invalid discharge", "20210401", "20210230", -1}));

// Plain ints let a row hold values that eight characters could not spell as digits, such as year
// -2021.
struct DateCase {
  int year;
  int month;
  int day;
  bool valid;
};

class IsValidDateTest : public ::testing::TestWithParam<DateCase> {};

// The rows have no description, so the date itself is streamed to identify a failing one.
TEST_P(IsValidDateTest, ChecksTheGregorianCalendar) {
  const DateCase& c = GetParam();
  EXPECT_EQ(IsValidDate(c.year, c.month, c.day), c.valid)
      << c.year << "-" << c.month << "-" << c.day;
}

// Rows sit on both sides of each limit: 1582/1583 and 4999/5000 for the year, 0 and 13 for the
// month, 0 and 32 for the day. The four 30-day months are each tried with day 31. For 29 February,
// 1900 fails because it divides by 100 but not by 400, while 1600 and 2000 pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsValidDateTest,
    ::testing::Values(
        DateCase{1583, 1, 1, true}, DateCase{1582, 12, 31, false}, DateCase{4999, 12, 31, true},
        DateCase{5000, 1, 1, false}, DateCase{2021, 0, 1, false}, DateCase{2021, 13, 1, false},
        DateCase{2021, 1, 0, false}, DateCase{2021, 1, 32, false}, DateCase{2021, 1, 31, true},
        DateCase{2021, 3, 31, true}, DateCase{2021, 4, 31, false}, DateCase{2021, 6, 31, false},
        DateCase{2021, 9, 31, false}, DateCase{2021, 11, 31, false}, DateCase{2021, 12, 31, true},
        DateCase{2021, 4, 30, true}, DateCase{2021, 2, 28, true}, DateCase{2021, 2, 29, false},
        DateCase{2020, 2, 29, true}, DateCase{2020, 2, 30, false}, DateCase{2020, 2, 31, false},
        DateCase{1900, 2, 29, false}, DateCase{2000, 2, 29, true}, DateCase{1600, 2, 29, true},
        DateCase{-2021, 4, 1, false}));

struct TextCase {
  std::string text;
  bool valid;
};

class IsValidDateTextTest : public ::testing::TestWithParam<TextCase> {};

// The quotes around the text make an empty or blank-padded value visible in the failure message.
TEST_P(IsValidDateTextTest, NeedsEightCharactersFormingADate) {
  const TextCase& c = GetParam();
  EXPECT_EQ(IsValidDateText(c.text), c.valid) << '"' << c.text << '"';
}

// "2021 4 1" is accepted, so a true result does not promise eight digits; code that needs digits
// must check for them itself. "2021-04-01" and "20210229" both give false here, although
// DaysBetween tells them apart as 0 and -1.
INSTANTIATE_TEST_SUITE_P(Cases, IsValidDateTextTest,
                         ::testing::Values(TextCase{"20210401", true}, TextCase{"20200229", true},
                                           TextCase{"20210229", false}, TextCase{"15821231", false},
                                           TextCase{"15830101", true}, TextCase{"49991231", true},
                                           TextCase{"50000101", false}, TextCase{"", false},
                                           TextCase{"2021041", false}, TextCase{"202104010", false},
                                           TextCase{"2021-04-01", false},
                                           TextCase{"ABCDEFGH", false}, TextCase{"2021/4/1", false},
                                           TextCase{"2021 4 1", true}, TextCase{"20211301", false},
                                           TextCase{"20210431", false}));

}  // namespace
}  // namespace talvik
