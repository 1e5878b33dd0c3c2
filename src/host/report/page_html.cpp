/*
 * Writes the report's percentages and its two charts as SVG text straight to the stream. Both
 * charts work alike: they find the largest count, scale the bars to it in whole pixels, and give
 * each bar a title for the pointer. Nothing is written for an empty list, so the page gets no
 * empty frame. Names, labels and titles from the caller pass through Html, as they stand inside
 * markup; the rest is numbers and fixed words.
 */
#include "host/report/page_html.h"

#include <algorithm>
#include <cstdio>

#include "host/batch/group_stats.h"

namespace talvik::host {

namespace {

// The three widths add up to 640 pixels, the width of every bar chart; only its height depends on
// the data.
constexpr int kLabelWidth = 90;
constexpr int kBarWidth = 460;
constexpr int kCountWidth = 90;
constexpr int kRowHeight = 22;

constexpr int kDayWidth = 9;
constexpr int kHistogramHeight = 120;
constexpr int kAxisHeight = 20;

}  // namespace

// Takes a fraction, not a percentage, and rounds to one decimal, so 0.9996 reads as 100.0.
std::string Percent(double share) {
  char text[32];
  // A no-break space keeps the figure and its sign on one line.
  std::snprintf(text, sizeof text, "%.1f\u00a0%%", share * 100);
  return text;
}

void WriteBarChart(std::ostream& out, const std::vector<Bar>& bars, std::string_view name) {
  if (bars.empty()) return;
  // Starts at 1, so that counts which are all zero do not divide by zero.
  uint64_t largest = 1;
  for (const Bar& bar : bars) largest = std::max(largest, bar.count);
  const int width = kLabelWidth + kBarWidth + kCountWidth;
  const int height = static_cast<int>(bars.size()) * kRowHeight + 4;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" << width
      << "\" height=\"" << height << "\" viewBox=\"0 0 " << width << ' ' << height
      << "\" aria-label=\"" << Html(name) << "\">\n";
  for (size_t i = 0; i < bars.size(); ++i) {
    const Bar& bar = bars[i];
    const int y = static_cast<int>(i) * kRowHeight + 2;
    // Cut to whole pixels but at least one, so that a rare entry stays visible: 50 of 200 gives
    // 115 of the 460 pixels, and 1 of 10000 gives 1.
    const int length = std::max(1, static_cast<int>(static_cast<double>(bar.count) /
                                                    static_cast<double>(largest) * kBarWidth));
    out << "<g><title>" << Html(bar.title) << "</title><text x=\"" << kLabelWidth - 8 << "\" y=\""
        << y + 15 << "\" text-anchor=\"end\" class=\"label\">" << Html(bar.label)
        << "</text><rect x=\"" << kLabelWidth << "\" y=\"" << y + 3 << "\" width=\"" << length
        << "\" height=\"" << kRowHeight - 6 << "\" class=\"bar\"/><text x=\""
        << kLabelWidth + length + 6 << "\" y=\"" << y + 15 << "\" class=\"count\">"
        << WithThousands(bar.count) << "</text></g>\n";
  }
  out << "</svg>\n";
}

void WriteStayHistogram(std::ostream& out, const std::vector<uint64_t>& days, int trimDays,
                        std::string_view name) {
  if (days.empty()) return;
  uint64_t largest = 1;
  for (uint64_t count : days) largest = std::max(largest, count);
  const int width = static_cast<int>(days.size()) * kDayWidth + 40;
  const int height = kHistogramHeight + kAxisHeight;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" << width
      << "\" height=\"" << height << "\" viewBox=\"0 0 " << width << ' ' << height
      << "\" aria-label=\"" << Html(name) << "\">\n";
  for (size_t day = 0; day < days.size(); ++day) {
    // A day without spells gets no bar, as the minimum of one pixel below would make it look used.
    if (days[day] == 0) continue;
    // SVG counts y from the top, so a bar hangs from 120 minus its height: 25 of 100 is 30 high
    // and starts at y 90.
    const int bar = std::max(1, static_cast<int>(static_cast<double>(days[day]) /
                                                 static_cast<double>(largest) * kHistogramHeight));
    const bool last = day + 1 == days.size();
    out << "<g><title>" << (last ? "at least " : "") << day
        << (day == 1 && !last ? " day" : " days") << ": " << WithThousands(days[day])
        << "</title><rect x=\"" << static_cast<int>(day) * kDayWidth << "\" y=\""
        << kHistogramHeight - bar << "\" width=\"" << kDayWidth - 1 << "\" height=\"" << bar
        << "\" class=\"bar\"/></g>\n";
  }
  // The line stands at the right edge of the trim day's bar: trim point 5 gives x 54, where day 6
  // begins. A trim point past the last bar has no place on the axis and is not drawn.
  if (trimDays >= 0 && static_cast<size_t>(trimDays) < days.size()) {
    const int x = (trimDays + 1) * kDayWidth;
    out << "<line x1=\"" << x << "\" y1=\"0\" x2=\"" << x << "\" y2=\"" << kHistogramHeight
        << "\" class=\"trim\"/><text x=\"" << x + 3 << "\" y=\"12\" class=\"count\">trim point "
        << trimDays << "</text>\n";
  }
  out << "<text x=\"0\" y=\"" << height - 4 << "\" class=\"count\">0</text><text x=\""
      << (static_cast<int>(days.size()) - 1) * kDayWidth << "\" y=\"" << height - 4
      << "\" class=\"count\">" << days.size() - 1 << "+ days</text>\n</svg>\n";
}

}  // namespace talvik::host
