#include "modes/dates.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/leading_integer.h"

namespace talvik {

namespace {

struct DateParts {
  int year;
  int month;
  int day;
};

// A part is at most four characters, so it always fits an int.
std::optional<int> ReadPart(std::string_view text) {
  const std::optional<int64_t> value = LeadingNumber(text);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Eight digits, the form nearly every date comes in, read without the lenient
// reader; any other text goes through it, which gives the same parts for these.
std::optional<DateParts> ReadDigitDate(std::string_view text) {
  if (!std::all_of(text.begin(), text.end(), IsDigit)) return std::nullopt;
  auto number = [text](size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  return DateParts{number(0, 4), number(4, 2), number(6, 2)};
}

// Called only on texts of eight characters.
std::optional<DateParts> ReadDate(const std::string& text) {
  std::string_view view(text);
  if (auto date = ReadDigitDate(view)) return date;
  auto year = ReadPart(view.substr(0, 4));
  auto month = ReadPart(view.substr(4, 2));
  auto day = ReadPart(view.substr(6, 2));
  if (!year || !month || !day) return std::nullopt;
  return DateParts{*year, *month, *day};
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The Julian Day Number of a proleptic Gregorian date.
long DayNumber(const DateParts& date) {
  long a = (14 - date.month) / 12;
  long y = date.year + 4800L - a;
  long m = date.month + 12 * a - 3;
  return date.day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

bool IsValid(const DateParts& date) { return IsValidDate(date.year, date.month, date.day); }

}  // namespace

bool IsValidDate(int year, int month, int day) {
  if (year < 1583 || year > 4999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  if (day == 31 && (month == 2 || month == 4 || month == 6 || month == 9 || month == 11)) {
    return false;
  }
  if (month == 2 && day > 29) return false;
  if (month == 2 && day == 29 && !IsLeapYear(year)) return false;
  return true;
}

bool IsValidDateText(const std::string& text) {
  if (text.size() != 8) return false;
  auto date = ReadDate(text);
  return date && IsValid(*date);
}

int DaysBetween(const std::string& a, const std::string& b) {
  if (a.size() != 8 || b.size() != 8) return 0;
  auto first = ReadDate(a);
  auto second = ReadDate(b);
  if (!first || !second) return 0;
  if (!IsValid(*first) || !IsValid(*second)) return -1;
  return static_cast<int>(DayNumber(*second) - DayNumber(*first));
}

}  // namespace talvik
