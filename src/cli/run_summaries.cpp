/*
 * Writes the closing summaries of a group run and of a comparison to a stream the caller gives.
 * Both start with a sentence of totals and then, when there are modes, a table with one row per
 * mode; rows are gathered as strings and PrintTextTable lays them out. A comparison goes on to the
 * HRG transitions and, when money terms are passed, to the money moved. The two transition lists
 * are cut at the same limit and say how many they leave out. Nothing here sorts: the lists are
 * printed in the order the summary objects hand them over.
 */
#include "cli/run_summaries.h"

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "cli/text_table.h"

namespace talvik::cli {

namespace {

using host::WithThousands;

// A run of no measurable time gives a dash rather than a division by zero. Otherwise the rate is
// rounded to the nearest whole number: 10 in 4 s is 2.5, shown as 3.
std::string Rate(uint64_t count, double seconds) {
  if (seconds <= 0) return "-";
  return host::WithThousands(static_cast<uint64_t>(static_cast<double>(count) / seconds + 0.5));
}

// "1 spell", "2 spells", "1,000 spells".
std::string Counted(uint64_t count, const char* one, const char* many) {
  return host::WithThousands(count) + ' ' + (count == 1 ? one : many);
}

}  // namespace

void PrintSummary(std::ostream& out, const host::GroupStats& stats, double seconds) {
  const host::ModeCounts total = stats.total();
  char elapsed[32];
  std::snprintf(elapsed, sizeof elapsed, "%.2f s", seconds);
  out << "talvik group: " << Counted(stats.records, "record", "records") << " in "
      << Counted(total.spells, "spell", "spells") << " read in " << elapsed << " ("
      << Rate(stats.records, seconds) << " records/s)\n"
      << "  grouped successfully: " << Counted(total.successful, "spell", "spells")
      << "; with errors: " << Counted(total.withErrors, "spell", "spells") << "\n";
  // Left out when both counts are zero; when only one is, both are still shown, so a 0 can appear.
  if (stats.errorRecords > 0 || stats.warnings > 0) {
    out << "  records written as error records: " << host::WithThousands(stats.errorRecords)
        << "; warnings: " << host::WithThousands(stats.warnings) << "\n";
  }
  // Without a mode the table would be a row of headings alone.
  if (stats.modes.empty()) return;

  std::vector<std::vector<std::string>> rows;
  rows.push_back({"mode", "records", "spells", "successful", "with errors"});
  for (const auto& [name, c] : stats.modes) {
    rows.push_back({name, host::WithThousands(c.records), host::WithThousands(c.spells),
                    host::WithThousands(c.successful), host::WithThousands(c.withErrors)});
  }
  PrintTextTable(out, rows);
}

namespace {

// The transitions, the most frequent first, at most `maxTransitions`.
void PrintTransitions(std::ostream& out, const std::vector<host::TransitionCount>& transitions,
                      const host::ComparisonSides& sides, size_t maxTransitions) {
  out << "  HRG transitions (" << sides.first << " -> " << sides.second << "), "
      << host::WithThousands(transitions.size()) << " kinds:\n";
  std::vector<std::vector<std::string>> rows;
  // Takes the first `maxTransitions` as they come, so the caller must pass the most frequent
  // first.
  for (size_t i = 0; i < transitions.size() && i < maxTransitions; ++i) {
    const host::TransitionCount& t = transitions[i];
    rows.push_back({t.transition.from + " -> " + t.transition.to, host::WithThousands(t.count)});
  }
  PrintTextTable(out, rows);
  // Counts what the cut left out: 25 kinds with a limit of 20 print "5 more".
  if (transitions.size() > maxTransitions) {
    out << "  ... and " << host::WithThousands(transitions.size() - maxTransitions)
        << " more (--summary FILE.csv writes them all)\n";
  }
}

// What the spells moved in money: the totals, their split, the spells
// without a price, then the transitions that moved the most.
void PrintMoneyMoved(std::ostream& out, const host::MoneyMoved& money,
                     const host::ComparisonSides& sides, size_t maxTransitions,
                     const host::MoneyTerms& terms) {
  using host::kAfter;
  using host::kBefore;
  using host::kTablesAtOldPrices;
  const int decimals = terms.decimals;
  const host::MoneyTotals total = money.total();
  out << "  money in " << terms.currency << ", " << sides.first << " priced with " << terms.before
      << ", " << sides.second << " with " << terms.after << ":\n";
  // Unlike the other tables here, this one has no heading row: each row is a label and an amount.
  // The two indented rows split `moved` between the new tables and the new prices, by way of a
  // third set of amounts, the new results at the old prices.
  PrintTextTable(
      out,
      {{"paid under " + sides.first, host::AmountText(total.amounts[kBefore], decimals)},
       {"paid under " + sides.second, host::AmountText(total.amounts[kAfter], decimals)},
       {"moved", host::MovedText(total.moved(), decimals)},
       {"  by the new tables at the old prices", host::MovedText(total.movedByTables(), decimals)},
       {"  by the new prices", host::MovedText(total.movedByPrices(), decimals)}});
  // The three counts are added only to see whether one is not zero; they are printed apart, as
  // they belong to different pricings.
  if (total.unpriced[kBefore] + total.unpriced[kAfter] + total.unpriced[kTablesAtOldPrices] > 0) {
    out << "  spells without a price, counted as nothing: "
        << Counted(total.unpriced[kBefore], "spell", "spells") << " under " << sides.first << ", "
        << host::WithThousands(total.unpriced[kAfter]) << " under " << sides.second << ", "
        << host::WithThousands(total.unpriced[kTablesAtOldPrices]) << " of " << sides.second
        << "'s results at the old prices\n";
  }
  const std::vector<host::TransitionMoney> transitions = money.transitions();
  std::vector<std::vector<std::string>> rows{
      {"money moved (" + sides.first + " -> " + sides.second + ")", "spells", "moved",
       "by the tables", "by the prices"}};
  // Shared by the listed transitions and the closing row, so that the cells of both follow the
  // order of the headings above.
  auto row = [&](std::string what, const host::MoneyTotals& t) {
    rows.push_back({std::move(what), host::WithThousands(t.spells),
                    host::MovedText(t.moved(), decimals),
                    host::MovedText(t.movedByTables(), decimals),
                    host::MovedText(t.movedByPrices(), decimals)});
  };
  for (size_t i = 0; i < transitions.size() && i < maxTransitions; ++i) {
    const host::TransitionMoney& t = transitions[i];
    row(t.transition.from + " -> " + t.transition.to, t.totals);
  }
  // Spells that kept their HRG can still move money, through a new price for instance. This row
  // stands outside the limit and is not part of the number left out below.
  if (money.unchanged().spells > 0) row("no HRG change", money.unchanged());
  PrintTextTable(out, rows);
  if (transitions.size() > maxTransitions) {
    out << "  ... and " << host::WithThousands(transitions.size() - maxTransitions)
        << " more transitions (--summary FILE.csv writes them all)\n";
  }
}

}  // namespace

void PrintComparisonSummary(std::ostream& out, const host::ComparisonSummary& summary,
                            const host::ComparisonSides& sides, size_t maxTransitions,
                            const host::MoneyTerms* money) {
  const host::GroupStats& stats = summary.stats();
  const host::ModeCounts total = stats.total();
  out << "talvik compare: " << host::WithThousands(stats.records) << " records in "
      << host::WithThousands(total.spells) << " spells; " << host::WithThousands(summary.changed())
      << " records of " << host::WithThousands(summary.changedSpells()) << " spells differ between "
      << sides.first << " and " << sides.second << "\n";
  if (!stats.modes.empty()) {
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"mode", "records", "spells", "changed records", "changed spells"});
    // Records and spells come from the stats; the changes are looked up in the summary by the same
    // mode name.
    for (const auto& [name, c] : stats.modes) {
      rows.push_back({name, host::WithThousands(c.records), host::WithThousands(c.spells),
                      host::WithThousands(summary.changed(name)),
                      host::WithThousands(summary.changedSpells(name))});
    }
    PrintTextTable(out, rows);
  }
  const std::vector<host::TransitionCount> transitions = summary.transitions();
  if (!transitions.empty()) PrintTransitions(out, transitions, sides, maxTransitions);
  // A null `money` means there are no terms to price with, and the money section is left out.
  if (money) PrintMoneyMoved(out, summary.money(), sides, maxTransitions, *money);
}

}  // namespace talvik::cli
