// Day counts and Gregorian checks on dates written as CCYYMMDD text.
#ifndef TALVIK_MODES_DATES_H_
#define TALVIK_MODES_DATES_H_

#include <string>

namespace talvik {

// 1583 <= year <= 4999, a real month and a day that exists in it.
bool IsValidDate(int year, int month, int day);

// Exactly 8 characters whose year, month and day parts read as numbers and form
// a valid date.
bool IsValidDateText(const std::string& text);

// Whole days from a to b: 0 when either text is not 8 characters long or a part
// has no digit, -1 when either is not a valid date.
int DaysBetween(const std::string& a, const std::string& b);

}  // namespace talvik

#endif  // TALVIK_MODES_DATES_H_
