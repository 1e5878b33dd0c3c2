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
  if (stats.errorRecords > 0 || stats.warnings > 0) {
    out << "  records written as error records: " << host::WithThousands(stats.errorRecords)
        << "; warnings: " << host::WithThousands(stats.warnings) << "\n";
  }
  if (stats.modes.empty()) return;

  std::vector<std::vector<std::string>> rows;
  rows.push_back({"mode", "records", "spells", "successful", "with errors"});
  for (const auto& [name, c] : stats.modes) {
    rows.push_back({name, host::WithThousands(c.records), host::WithThousands(c.spells),
                    host::WithThousands(c.successful), host::WithThousands(c.withErrors)});
  }
  PrintTextTable(out, rows);
}

void PrintComparisonSummary(std::ostream& out, const host::ComparisonSummary& summary,
                            const host::ComparisonSides& sides, size_t maxTransitions) {
  const host::GroupStats& stats = summary.stats();
  const host::ModeCounts total = stats.total();
  out << "talvik compare: " << host::WithThousands(stats.records) << " records in "
      << host::WithThousands(total.spells) << " spells; " << host::WithThousands(summary.changed())
      << " records of " << host::WithThousands(summary.changedSpells()) << " spells differ between "
      << sides.first << " and " << sides.second << "\n";
  if (!stats.modes.empty()) {
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"mode", "records", "spells", "changed records", "changed spells"});
    for (const auto& [name, c] : stats.modes) {
      rows.push_back({name, host::WithThousands(c.records), host::WithThousands(c.spells),
                      host::WithThousands(summary.changed(name)),
                      host::WithThousands(summary.changedSpells(name))});
    }
    PrintTextTable(out, rows);
  }
  const std::vector<host::TransitionCount> transitions = summary.transitions();
  if (transitions.empty()) return;
  out << "  HRG transitions (" << sides.first << " -> " << sides.second << "), "
      << host::WithThousands(transitions.size()) << " kinds:\n";
  std::vector<std::vector<std::string>> rows;
  for (size_t i = 0; i < transitions.size() && i < maxTransitions; ++i) {
    const host::TransitionCount& t = transitions[i];
    rows.push_back({t.transition.from + " -> " + t.transition.to, host::WithThousands(t.count)});
  }
  PrintTextTable(out, rows);
  if (transitions.size() > maxTransitions) {
    out << "  ... and " << host::WithThousands(transitions.size() - maxTransitions)
        << " more (--summary FILE.csv writes them all)\n";
  }
}

}  // namespace talvik::cli
