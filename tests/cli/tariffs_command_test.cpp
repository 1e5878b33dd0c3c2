// talvik tariffs check / show / diff, run as the built command on the
// demonstration tariffs and on a broken copy of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "cli/group_test_support.h"

namespace talvik::test {
namespace {

namespace fs = std::filesystem;

// Runs the tariffs commands on two demonstration sets and on a copy damaged by BreakCopy, and
// looks for expected text in what they print. The exit statuses tell the outcomes apart: 0 for a
// set that passes, a price found or no differences, 1 for faults, differences or an unpriced HRG,
// 2 for wrong usage and 3 for a faulty set that show or diff refuses. Both set paths end in a
// separator, since file names are appended directly.
const std::string kDemo = TALVIK_DEMO_TARIFFS;
const std::string kNext = TALVIK_DEMO_NEXT_TARIFFS;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A copy of the demonstration tariffs with a fault in every file.
void BreakCopy(const TempDir& dir) {
  // The manifest is copied too and deliberately not rewritten, so each file changed below also
  // fails its checksum.
  fs::copy(kDemo, dir.path());
  const fs::path prices = dir / "prices.csv";
  // The first row has a negative Base; the second, for June 2021, lies inside the first one's year
  // and so overlaps it.
  WriteFile(prices, ReadFile(prices) +
                        "FF26B,elective,2021-04-01,2022-03-31,-1.00,,,,\n"
                        "FF26B,elective,2021-06-01,2021-06-30,1.00,,,,\n");
  // Replaces the whole file with one whose header has no ValidTo.
  WriteFile(dir / "factors.csv", "Provider,ValidFrom,Factor\nRX1,2021-04-01,1.0\n");
  // Added at the end of the file, away from the other rows for APC elective.
  WriteFile(dir / "settings.csv", ReadFile(dir / "settings.csv") + "APC,elective,SEX,1\n");
}

TEST(TariffsCommandTest, CheckPassesTheDemonstrationSets) {
  const TempDir dir;
  for (const std::string& set : {kDemo, kNext}) {
    const CommandResult run = RunTalvik({"tariffs", "check", set}, dir);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // Both sets have the same counts but not the same prices: the diff test below finds three
    // added and three removed.
    EXPECT_TRUE(Has(run.out, "913 prices, 50 unbundled prices, 3 factors")) << run.out;
    EXPECT_TRUE(Has(run.out, "the set is sound")) << run.out;
  }
}

TEST(TariffsCommandTest, CheckListsEveryFaultWithItsFileAndLine) {
  const TempDir dir;
  const TempDir broken;
  BreakCopy(broken);
  const std::string folder = broken.path().string();
  const CommandResult run = RunTalvik({"tariffs", "check", folder}, dir);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  auto linesOf = [](const std::string& file) {
    const std::string text = ReadFile(kDemo + file);
    return std::count(text.begin(), text.end(), '\n');
  };
  const auto lines = linesOf("prices.csv");
  for (const std::string& fault : {
           folder + "/manifest.csv:6: settings.csv has the checksum ",
           folder + "/manifest.csv:7: prices.csv has the checksum ",
           folder + "/manifest.csv:9: factors.csv has the checksum ",
           folder + "/settings.csv:" + std::to_string(linesOf("settings.csv") + 1) +
               ": the rows of the setting elective for APC are not together",
           folder + "/prices.csv:" + std::to_string(lines + 1) + ": the Base -1.00 is negative",
           folder + "/prices.csv:" + std::to_string(lines + 2) +
               ": prices FF26B in elective for 2021-06-01 to 2021-06-30, which overlaps",
           folder + "/factors.csv:1: the header lacks the column ValidTo",
           "check failed: 7 faults in " + folder,
       }) {
    EXPECT_TRUE(Has(run.out, fault)) << fault << "\n" << run.out;
  }
  // A faulty set is neither shown nor compared.
  for (const auto& args : {std::vector<std::string>{"tariffs", "show", folder, "FF26B"},
                           std::vector<std::string>{"tariffs", "diff", kDemo, folder}}) {
    const CommandResult refused = RunTalvik(args, dir);
    // Status 3 and a message on standard error, where check itself reports the faults on standard
    // output with status 1. For diff one faulty set is enough, here the second.
    EXPECT_EQ(refused.status, 3) << refused.out << refused.err;
    EXPECT_TRUE(Has(refused.err, "has 7 faults, the first: ")) << refused.err;
    EXPECT_TRUE(Has(refused.err, "talvik tariffs check " + folder)) << refused.err;
  }
}

TEST(TariffsCommandTest, ShowPrintsEveryPriceOfAnHrg) {
  const TempDir dir;
  const CommandResult core = RunTalvik({"tariffs", "show", kDemo, "FF26B"}, dir);
  EXPECT_EQ(core.status, 0) << core.err;
  const std::vector<std::string> lines = Lines(core.out);
  // Has to stop the test on a different count, because the lines are indexed below.
  ASSERT_EQ(lines.size(), 5u) << core.out;
  EXPECT_EQ(lines[0], "FF26B in Talvik demonstration tariffs 2021/22 (XTS)");
  EXPECT_TRUE(Has(lines[1], "Setting")) << core.out;
  EXPECT_TRUE(Has(lines[3], "non-elective  2021-04-01 to 2022-03-31")) << core.out;
  EXPECT_TRUE(Has(lines[3], "at most 1 day: ")) << core.out;
  const CommandResult unbundled = RunTalvik({"tariffs", "show", kDemo, "VC41Z"}, dir);
  EXPECT_EQ(unbundled.status, 0);
  EXPECT_TRUE(Has(unbundled.out, "unbundled, per unit:")) << unbundled.out;
  EXPECT_TRUE(Has(unbundled.out, "390.00")) << unbundled.out;
  const CommandResult none = RunTalvik({"tariffs", "show", kDemo, "ZZ99Z"}, dir);
  EXPECT_EQ(none.status, 1);
  // An HRG without a price is an answer and not a misuse: the sentence is the whole of standard
  // output, and only the status marks it.
  EXPECT_EQ(none.out, "Talvik demonstration tariffs 2021/22 does not price ZZ99Z\n");
}

TEST(TariffsCommandTest, DiffListsWhatChangedFromOneYearToTheNext) {
  const TempDir dir;
  const CommandResult run = RunTalvik({"tariffs", "diff", kDemo, kNext}, dir);
  EXPECT_EQ(run.status, 1) << run.err;
  // A is the first set named and B the second, so "added" means priced only in B and "removed"
  // only in A. The total is 5 + 3 + 3 = 11.
  for (const char* part :
       {"changed factor RX1\n  A: 1.0350\n  B: 1.0200\n", "added price AA37Z (elective)\n",
        "removed price HT11Z (day-case)\n", "changed price EY41A (non-elective)\n",
        "B: " TALVIK_DEMO_NEXT_TARIFFS " (Talvik demonstration tariffs 2022/23), valid "
        "2022-04-01 to 2023-03-31\n",
        "11 differences: 5 changed, 3 added, 3 removed\n"}) {
    EXPECT_TRUE(Has(run.out, part)) << part << "\n" << run.out;
  }
  // A set compared with itself gives the other outcome, status 0.
  const CommandResult same = RunTalvik({"tariffs", "diff", kDemo, kDemo}, dir);
  EXPECT_EQ(same.status, 0);
  EXPECT_TRUE(Has(same.out, "no differences\n")) << same.out;
}

TEST(TariffsCommandTest, MisuseIsAUsageError) {
  const TempDir dir;
  for (const auto& args :
       {std::vector<std::string>{"tariffs"}, std::vector<std::string>{"tariffs", "show", kDemo},
        std::vector<std::string>{"tariffs", "diff", kDemo},
        std::vector<std::string>{"tariffs", "check"}}) {
    // The number of arguments in the message helps to tell which case failed.
    EXPECT_EQ(RunTalvik(args, dir).status, 2) << args.size();
  }
  // A folder that does not exist is correct usage, so check reports it as a fault with status 1,
  // not 2.
  const CommandResult missing = RunTalvik({"tariffs", "check", (dir / "none").string()}, dir);
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(Has(missing.out, "none: is not a folder")) << missing.out;
}

}  // namespace
}  // namespace talvik::test
