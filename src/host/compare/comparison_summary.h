// ComparisonSummary: what a run of `talvik compare` found, for the summary at
// its end, the HTML report and the transitions CSV: records and spells per
// grouping method, how many of each changed, how often each HRG turned into
// another, the spells behind each such transition, and when both sides are
// priced the money moved.
#ifndef TALVIK_HOST_COMPARE_COMPARISON_SUMMARY_H_
#define TALVIK_HOST_COMPARE_COMPARISON_SUMMARY_H_

#include <cstdint>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/batch/group_stats.h"
#include "host/compare/money_moved.h"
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
  // The Ids of the spells it was found in, in input order, as many as the
  // summary keeps; `spellCount` counts them all.
  std::vector<std::string> spells;
  uint64_t spellCount = 0;
};

// Records that changed, and of how many spells.
struct ChangeCounts {
  uint64_t records = 0;
  uint64_t spells = 0;
};

class ComparisonSummary {
 public:
  // One compared record of grouping method `mode` and what differed in it;
  // `spellId` names its spell (empty: none), and `newSpell` is false for a
  // record of a spell that an earlier record already counted as changed.
  void count(std::string_view mode, const ResponseDifference& difference,
             std::string_view spellId = {}, bool newSpell = true);
  // Keeps at most `most` spell Ids per transition from here on (all, unless
  // told), so that memory need not grow with the changes.
  void keepSpells(size_t most) { keptSpells_ = most; }

  // Records and spells per method, as grouping the input counted them.
  GroupStats& stats() { return stats_; }
  const GroupStats& stats() const { return stats_; }
  // Records that changed, in all and per method.
  uint64_t changed() const;
  uint64_t changed(std::string_view mode) const;
  // Spells that changed, in all and per method.
  uint64_t changedSpells() const;
  uint64_t changedSpells(std::string_view mode) const;
  // Every transition, the most frequent first (ties in code order).
  std::vector<TransitionCount> transitions() const;
  // The money the spells moved, when they were priced.
  MoneyMoved& money() { return money_; }
  const MoneyMoved& money() const { return money_; }

  // A compact text form of the changes and transitions (the stats travel on
  // their own), for passing them between processes. Texts of several
  // summaries written one after the other decode as their sum.
  std::string encode() const;
  // Adds what `text` holds; false when it is not what encode writes.
  bool decode(std::string_view text);

 private:
  struct Transition {
    uint64_t count = 0;
    uint64_t spellCount = 0;
    std::vector<std::string> spells;  // the first keptSpells_
  };
  void keepSpell(Transition& transition, std::string id) const;
  // One of the two tallies of changes (records, spells): in all, and of a method.
  using Tally = uint64_t ChangeCounts::*;
  uint64_t sum(Tally tally) const;
  uint64_t ofMode(std::string_view mode, Tally tally) const;

  GroupStats stats_;
  std::map<std::string, ChangeCounts, std::less<>> changed_;
  std::map<std::pair<std::string, std::string>, Transition> transitions_;
  MoneyMoved money_;
  size_t keptSpells_ = std::numeric_limits<size_t>::max();
};

// Every transition as CSV, the most frequent first: From, To, Count, then
// Spells, the Ids of its spells (as many as the summary kept) joined by ";".
// Priced (`money` not null), the money its spells moved comes before Spells:
// Moved, MovedByTables, MovedByPrices, Before, After (plain amounts), and a
// last row with From and To empty holds the spells whose HRG did not
// change, Count being their number.
void WriteTransitionsCsv(std::ostream& out, const ComparisonSummary& summary,
                         const MoneyTerms* money = nullptr);

}  // namespace talvik::host

#endif  // TALVIK_HOST_COMPARE_COMPARISON_SUMMARY_H_
