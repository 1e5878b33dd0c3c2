// The HTML report of `talvik compare`, for the people who decide on a new
// classification year: one self-contained page (no scripts, styles or images
// from elsewhere) naming the two sides and the date of the run, the records
// and spells changed per grouping method, the records that could not be
// compared with the run's first warnings, a bar chart of the largest HRG
// transitions drawn as inline SVG, and the table of every transition with
// the HRGs in words and the first spells it was found in; when both sides
// were priced, the money moved in all and per transition, split into what
// the new tables and what the new prices moved.
#ifndef TALVIK_HOST_COMPARE_COMPARISON_REPORT_H_
#define TALVIK_HOST_COMPARE_COMPARISON_REPORT_H_

#include <ostream>
#include <string>
#include <vector>

#include "host/compare/comparison_summary.h"
#include "host/compare/money_moved.h"
#include "host/explain/code_descriptions.h"

namespace talvik::host {

// The chart shows this many transitions at most; the table has them all.
inline constexpr size_t kChartedTransitions = 20;
// The table names this many spells of each transition; the transitions CSV
// names them all.
inline constexpr size_t kSpellsShown = 5;
// The page quotes this many of the run's warnings at most.
inline constexpr size_t kWarningsShown = 10;

// What the page tells beyond the summary's counts.
struct ReportContext {
  ComparisonSides sides;
  // When the run was, as the page gives it ("2025-04-01 09:30").
  std::string date;
  // Words for the codes under each side, each falling back on the other's;
  // null: none.
  const CodeDescriptions* firstWords = nullptr;
  const CodeDescriptions* secondWords = nullptr;
  // The run's first warnings (kWarningsShown at most), which name the
  // records that could not be read or grouped.
  std::vector<std::string> warnings;
};

// `money`: what the money is in, when both sides were priced; null: they
// were not.
void WriteComparisonReport(std::ostream& out, const ComparisonSummary& summary,
                           const ReportContext& context, const MoneyTerms* money = nullptr);

}  // namespace talvik::host

#endif  // TALVIK_HOST_COMPARE_COMPARISON_REPORT_H_
