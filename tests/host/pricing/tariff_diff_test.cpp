// What differs between two tariff sets: terms matched by what they price,
// validity dates aside.
#include "host/pricing/tariff_diff.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/pricing/tariff_folder.h"

namespace talvik::host {
namespace {

using test::TariffBodies;
using test::TariffFolder;

// Writes the bodies to a temporary folder and loads the set from it. The folder is removed on
// return, so the tests also rely on a loaded set no longer needing its files. A fault fails the
// test with its own text.
std::unique_ptr<TariffSet> Load(const TariffBodies& bodies) {
  const TariffFolder folder(bodies);
  std::vector<TariffFault> faults;
  std::unique_ptr<TariffSet> set = TariffSet::load(folder.path(), faults);
  for (const TariffFault& fault : faults) ADD_FAILURE() << fault.text();
  return set;
}

// The validity carries a comma on both sides so that it fits between a row's key and its prices:
// "RX1" + ",2021-04-01,2022-03-31," + "1.05". Two calls with different dates give sets that differ
// in nothing else.
TariffBodies Year(const std::string& from, const std::string& to) {
  TariffBodies bodies;
  const std::string valid = "," + from + "," + to + ",";
  bodies.prices += "FF26B,elective" + valid + "1200.00,5,250.00,,\n";
  bodies.prices += "FF26B,non-elective" + valid + "2000.00,5,250.00,1,800.00\n";
  bodies.prices += "HT11Z,elective" + valid + "2750.00,,,,\n";
  bodies.unbundled += "VC41Z" + valid + "80.00\n";
  bodies.factors += "RX1" + valid + "1.05\n";
  return bodies;
}

std::vector<std::string> Described(const std::vector<TariffChange>& changes) {
  std::vector<std::string> lines;
  for (const TariffChange& change : changes) {
    const char* kind = change.kind == TariffChange::Kind::kAdded     ? "added"
                       : change.kind == TariffChange::Kind::kRemoved ? "removed"
                                                                     : "changed";
    lines.push_back(std::string(kind) + " " + change.what + ": " + change.before + " -> " +
                    change.after);
  }
  return lines;
}

TEST(TariffDiffTest, TheSameTermsForAnotherPeriodAreNoChange) {
  TariffBodies next = Year("2022-04-01", "2023-03-31");
  // Factors are compared by value, so other trailing zeros are no change.
  next.factors.replace(next.factors.find("1.05"), 4, "1.0500");  // the same factor
  EXPECT_TRUE(DiffTariffSets(*Load(Year("2021-04-01", "2022-03-31")), *Load(next)).empty());
}

TEST(TariffDiffTest, NamesWhatWasAddedRemovedAndChanged) {
  TariffBodies next = Year("2022-04-01", "2023-03-31");
  next.manifest.replace(next.manifest.find("half-up"), 7, "half-even");
  next.settings.replace(next.settings.find("2*;3*"), 5, "2*;3*;8*");
  // The text occurs only in the non-elective row. Base and trim point change together, yet one
  // change is expected, giving the full terms before and after.
  next.prices.replace(next.prices.find("2000.00,5"), 9, "2100.00,4");
  // Erases to the end of the text, which is just this row because HT11Z comes last. The AA37Z row
  // must be added after this, or it would be erased too.
  next.prices.erase(next.prices.find("HT11Z"));
  next.prices += "AA37Z,elective,2022-04-01,2023-03-31,950.00,,,,\n";
  next.unbundled.replace(next.unbundled.find("80.00"), 5, "90.00");
  next.factors += "RX2,2022-04-01,2023-03-31,0.98\n";
  // Changes come file by file, and prices by HRG rather than by kind or row order: AA37Z was
  // appended last but is listed first. The unchanged elective price of FF26B is absent, and an
  // added or removed term has an empty text on its missing side.
  EXPECT_EQ(Described(DiffTariffSets(*Load(Year("2021-04-01", "2022-03-31")), *Load(next))),
            (std::vector<std::string>{
                "changed manifest Rounding: half-up -> half-even",
                "changed setting APC non-elective: ADMIMETH 2*;3* -> ADMIMETH 2*;3*;8*",
                "added price AA37Z (elective):  -> base 950.00",
                "changed price FF26B (non-elective): base 2,000.00; trim point 5 days, 250.00 a "
                "day beyond; short stay of at most 1 day 800.00 -> base 2,100.00; trim point 4 "
                "days, 250.00 a day beyond; short stay of at most 1 day 800.00",
                "removed price HT11Z (elective): base 2,750.00 -> ",
                "changed unbundled VC41Z: 80.00 a unit -> 90.00 a unit",
                "added factor RX2:  -> 0.98",
            }));
}

TEST(TariffDiffTest, AKeyOfSeveralPeriodsIsComparedPeriodByPeriod) {
  TariffBodies split = Year("2021-04-01", "2022-03-31");
  // The two halves cover the same year as the single row they are compared with, and the first
  // keeps its price of 80.00.
  split.unbundled =
      "HRG,ValidFrom,ValidTo,UnitPrice\n"
      "VC41Z,2021-04-01,2021-09-30,80.00\n"
      "VC41Z,2021-10-01,2022-03-31,85.00\n";
  const std::vector<TariffChange> changes =
      DiffTariffSets(*Load(Year("2021-04-01", "2022-03-31")), *Load(split));
  // One change is expected for the key, not one for each period. With several periods each term is
  // preceded by its dates; a single period is described without them.
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].after,
            "2021-04-01 to 2021-09-30: 80.00 a unit | 2021-10-01 to 2022-03-31: 85.00 a unit");
}

}  // namespace
}  // namespace talvik::host
