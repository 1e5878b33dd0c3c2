/*
 * Turns a tally, and where given a baseline tally, into rows ready to print in reading order. The
 * builders walk one of the tally's collections, work out shares through ShareOf, look the same key
 * up in the baseline and sort. Apart from the methods, which come in name order, the sorts are
 * stable, so ties keep the order in which the rows were built. HRG, error, finding, stay and money
 * rows point into the tally instead of copying, so it must outlive them unchanged. Method rows and
 * shifts own their text.
 */
#include "host/report/report_figures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace talvik::host {

namespace {

// A method the tally lacks counts as 0 spells, which ShareOf then turns into a rate of 0 instead
// of a division by zero.
uint64_t SpellsOf(const ReportTally& tally, const std::string& mode) {
  auto it = tally.stats().modes.find(mode);
  return it == tally.stats().modes.end() ? 0 : it->second.spells;
}

// The sort ignores direction: a fall from 0.30 to 0.10 goes before a rise from 0.10 to 0.20, as
// its distance is larger.
std::vector<Shift> Largest(std::vector<Shift> shifts) {
  std::stable_sort(shifts.begin(), shifts.end(), [](const Shift& a, const Shift& b) {
    return std::fabs(a.now - a.baseline) > std::fabs(b.now - b.baseline);
  });
  // Figures that did not move are dropped, so an empty result means no change at all, which the
  // page relies on for its message.
  shifts.erase(std::remove_if(shifts.begin(), shifts.end(),
                              [](const Shift& s) { return s.now == s.baseline; }),
               shifts.end());
  return shifts;
}

}  // namespace

double ShareOf(uint64_t part, uint64_t whole) {
  return whole == 0 ? 0 : static_cast<double>(part) / static_cast<double>(whole);
}

std::vector<MethodRow> MethodRows(const ReportTally& tally, const ReportTally* baseline) {
  // The set joins the methods of both sides, so one that only the baseline has still gets a row,
  // with empty counts for the present run.
  std::set<std::string> modes;
  for (const auto& entry : tally.stats().modes) modes.insert(entry.first);
  if (baseline) {
    for (const auto& entry : baseline->stats().modes) modes.insert(entry.first);
  }
  std::vector<MethodRow> rows;
  for (const std::string& mode : modes) {
    MethodRow row{mode, {}, std::nullopt};
    if (auto it = tally.stats().modes.find(mode); it != tally.stats().modes.end()) {
      row.counts = it->second;
    }
    // With a baseline the optional is filled even for a method the baseline lacks, so each row has
    // cells under the baseline headings.
    if (baseline) {
      auto it = baseline->stats().modes.find(mode);
      row.baseline = it == baseline->stats().modes.end() ? ModeCounts() : it->second;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<HRGRow> HRGRows(const ReportTally& tally, const ReportTally* baseline) {
  std::vector<HRGRow> rows;
  std::map<std::string, uint64_t> units;
  // Units are summed per method before any row is built, because a share needs the whole: counts
  // of 30 and 10 under one method give 0.75 and 0.25.
  for (const auto& [key, figure] : tally.hrgs()) units[key.first] += figure.count;
  for (const auto& [key, figure] : tally.hrgs()) {
    HRGRow row{
        &key.first,       &key.second,  figure.count, ShareOf(figure.count, units[key.first]),
        &figure.examples, std::nullopt, std::nullopt};
    // An HRG missing from the baseline gets a count and share of 0, not an empty optional. HRGs
    // that only the baseline has get no row here; HRGShareShifts covers them.
    if (baseline) {
      auto it = baseline->hrgs().find(key);
      row.baselineCount = it == baseline->hrgs().end() ? 0 : it->second.count;
      row.baselineShare = ShareOf(*row.baselineCount, baseline->hrgUnits(key.first));
    }
    rows.push_back(row);
  }
  // The method leads the order because the page starts a new table wherever it changes.
  std::stable_sort(rows.begin(), rows.end(), [](const HRGRow& a, const HRGRow& b) {
    if (*a.mode != *b.mode) return *a.mode < *b.mode;
    return a.count > b.count;
  });
  return rows;
}

std::vector<ErrorRow> ErrorRows(const ReportTally& tally, const ReportTally* baseline) {
  std::vector<ErrorRow> rows;
  for (const auto& [key, figure] : tally.errors()) {
    // The rate counts spells, not occurrences: an error given 12 times in 5 of a method's 50
    // spells has a rate of 0.1. The sort below goes by occurrences.
    ErrorRow row{&key, &figure, ShareOf(figure.spells, SpellsOf(tally, key.mode)), std::nullopt};
    if (baseline) {
      auto it = baseline->errors().find(key);
      row.baselineRate = ShareOf(it == baseline->errors().end() ? 0 : it->second.spells,
                                 SpellsOf(*baseline, key.mode));
    }
    rows.push_back(row);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const ErrorRow& a, const ErrorRow& b) {
    if (a.key->mode != b.key->mode) return a.key->mode < b.key->mode;
    return a.figure->count > b.figure->count;
  });
  return rows;
}

std::vector<NumberedFinding> NumberedFindings(const ReportTally& tally,
                                              const ReportTally* baseline) {
  std::vector<NumberedFinding> rows;
  for (const auto& [key, figure] : tally.findings()) {
    NumberedFinding row{0, SeverityOf(key), &key, &figure, std::nullopt};
    if (baseline) {
      auto it = baseline->findings().find(key);
      row.baselineCount = it == baseline->findings().end() ? 0 : it->second.count;
    }
    rows.push_back(row);
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const NumberedFinding& a, const NumberedFinding& b) {
                     if (a.severity != b.severity) return a.severity < b.severity;
                     return a.figure->count > b.figure->count;
                   });
  // Numbers follow the final order, so they are given only after the sort.
  for (size_t i = 0; i < rows.size(); ++i) rows[i].number = static_cast<int>(i + 1);
  return rows;
}

std::vector<StayRow> StayRows(const ReportTally& tally) {
  std::vector<StayRow> rows;
  for (const auto& [key, figure] : tally.stays()) rows.push_back({&key, &figure});
  std::stable_sort(rows.begin(), rows.end(), [](const StayRow& a, const StayRow& b) {
    return a.figure->total() > b.figure->total();
  });
  return rows;
}

std::vector<MoneyRow> MoneyRows(const ReportTally& tally) {
  std::vector<MoneyRow> rows;
  for (const auto& [key, figure] : tally.money()) {
    // The total is added in minor units, for example 1000 + 200 + 50 = 1250, and kept in the row
    // because the sort below needs it.
    rows.push_back(
        {&key.first, &key.second, &figure,
         Money::fromMinor(figure.core.minor() + figure.excess.minor() + figure.unbundled.minor())});
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const MoneyRow& a, const MoneyRow& b) { return a.total > b.total; });
  return rows;
}

std::vector<Shift> HRGShareShifts(const ReportTally& tally, const ReportTally& baseline) {
  // Keys from both sides are needed: an HRG with 5 of 50 baseline units and none now moves from
  // 0.1 to 0, which a walk over the present tally alone would miss.
  std::set<ReportTally::HRGKey> keys;
  for (const auto& entry : tally.hrgs()) keys.insert(entry.first);
  for (const auto& entry : baseline.hrgs()) keys.insert(entry.first);
  std::vector<Shift> shifts;
  for (const auto& key : keys) {
    auto now = tally.hrgs().find(key);
    auto before = baseline.hrgs().find(key);
    shifts.push_back(
        {key.first, key.second,
         ShareOf(before == baseline.hrgs().end() ? 0 : before->second.count,
                 baseline.hrgUnits(key.first)),
         ShareOf(now == tally.hrgs().end() ? 0 : now->second.count, tally.hrgUnits(key.first))});
  }
  return Largest(std::move(shifts));
}

std::vector<Shift> ErrorRateShifts(const ReportTally& tally, const ReportTally& baseline) {
  std::set<ErrorKey> keys;
  for (const auto& entry : tally.errors()) keys.insert(entry.first);
  for (const auto& entry : baseline.errors()) keys.insert(entry.first);
  std::vector<Shift> shifts;
  for (const ErrorKey& key : keys) {
    auto now = tally.errors().find(key);
    auto before = baseline.errors().find(key);
    // Each rate divides by its own side's spells, so runs of different sizes can be compared.
    shifts.push_back(
        {key.mode, key.field + " " + key.message,
         ShareOf(before == baseline.errors().end() ? 0 : before->second.spells,
                 SpellsOf(baseline, key.mode)),
         ShareOf(now == tally.errors().end() ? 0 : now->second.spells, SpellsOf(tally, key.mode))});
  }
  return Largest(std::move(shifts));
}

}  // namespace talvik::host
