// What the report page is written with: HTML text escaped for elements and
// attributes, shares as percentages, and the two charts it draws as inline
// SVG, each with a name for screen readers: bars of counts (HRGs largest
// first) and a histogram of stays with the trim point marked.
#ifndef TALVIK_HOST_REPORT_PAGE_HTML_H_
#define TALVIK_HOST_REPORT_PAGE_HTML_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/io/html_text.h"

namespace talvik::host {

// 0.1234 as "12.3 %".
std::string Percent(double share);

struct Bar {
  std::string label;  // drawn at the bar
  std::string title;  // what a pointer over the bar tells, with the words
  uint64_t count = 0;
};

// Bars from the top, as long as their counts; `name` is the chart's
// accessible name.
void WriteBarChart(std::ostream& out, const std::vector<Bar>& bars, std::string_view name);

// One bar per day of stay, the last counting every longer stay, and a line at
// the trim point when `trimDays` is not negative.
void WriteStayHistogram(std::ostream& out, const std::vector<uint64_t>& days, int trimDays,
                        std::string_view name);

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_PAGE_HTML_H_
