// ComparisonSummary: what a run of `talvik compare` found, for the summary at
// its end, the HTML report and the transitions CSV: records and spells per
// grouping method, how many of them changed, and how often each HRG turned
// into another.
#ifndef TALVIK_HOST_COMPARE_COMPARISON_SUMMARY_H_
#define TALVIK_HOST_COMPARE_COMPARISON_SUMMARY_H_

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/batch/group_stats.h"
#include "host/compare/response_comparison.h"

namespace talvik::host {

// The names the two sides of a comparison go by: the table sets, or the
// expected responses and the results.
struct ComparisonSides {
  std::string first;
  std::string second;
};

struct TransitionCount {
  HRGTransition transition;
  uint64_t count = 0;
};

class ComparisonSummary {
 public:
  // One compared record of grouping method `mode` and what differed in it.
  void count(std::string_view mode, const ResponseDifference& difference);
  void add(const ComparisonSummary& other);

  // Records and spells per method, as grouping the input counted them.
  GroupStats& stats() { return stats_; }
  const GroupStats& stats() const { return stats_; }
  uint64_t changed() const;
  uint64_t changed(std::string_view mode) const;
  // Every transition, the most frequent first (ties in code order).
  std::vector<TransitionCount> transitions() const;

  // A compact text form of the changes and transitions (the stats travel on
  // their own), for passing them between processes. Texts of several
  // summaries written one after the other decode as their sum.
  std::string encode() const;
  // Adds what `text` holds; false when it is not what encode writes.
  bool decode(std::string_view text);

 private:
  GroupStats stats_;
  std::map<std::string, uint64_t, std::less<>> changed_;
  std::map<std::pair<std::string, std::string>, uint64_t> transitions_;
};

// Every transition as CSV: From, To, Count, the most frequent first.
void WriteTransitionsCsv(std::ostream& out, const ComparisonSummary& summary);

}  // namespace talvik::host

#endif  // TALVIK_HOST_COMPARE_COMPARISON_SUMMARY_H_
