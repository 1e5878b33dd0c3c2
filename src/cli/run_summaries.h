// The summaries `talvik group` and `talvik compare` print on standard error at
// the end of a run: totals, then one line per grouping method, as text tables.
#ifndef TALVIK_CLI_RUN_SUMMARIES_H_
#define TALVIK_CLI_RUN_SUMMARIES_H_

#include <cstddef>
#include <iosfwd>

#include "host/batch/group_stats.h"
#include "host/compare/comparison_summary.h"
#include "host/compare/money_moved.h"

namespace talvik::cli {

// Totals, then one line per method, with the rate over `seconds`.
void PrintSummary(std::ostream& out, const host::GroupStats& stats, double seconds);

// Records and changes per method, then the transitions, at most
// `maxTransitions` of them; when priced (`money` not null), the money moved
// in all and for as many transitions, the most money first.
void PrintComparisonSummary(std::ostream& out, const host::ComparisonSummary& summary,
                            const host::ComparisonSides& sides, size_t maxTransitions,
                            const host::MoneyTerms* money = nullptr);

}  // namespace talvik::cli

#endif  // TALVIK_CLI_RUN_SUMMARIES_H_
