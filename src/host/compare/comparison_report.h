// The HTML report of `talvik compare`: one self-contained page (no scripts,
// styles or images from elsewhere) with the records and changes per grouping
// method, a bar chart of the largest HRG transitions drawn as inline SVG, and
// the table of every transition beneath it.
#ifndef TALVIK_HOST_COMPARE_COMPARISON_REPORT_H_
#define TALVIK_HOST_COMPARE_COMPARISON_REPORT_H_

#include <ostream>

#include "host/compare/comparison_summary.h"

namespace talvik::host {

// The chart shows this many transitions at most; the table has them all.
inline constexpr size_t kChartedTransitions = 20;

void WriteComparisonReport(std::ostream& out, const ComparisonSummary& summary,
                           const ComparisonSides& sides);

}  // namespace talvik::host

#endif  // TALVIK_HOST_COMPARE_COMPARISON_REPORT_H_
