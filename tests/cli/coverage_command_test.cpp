// talvik coverage: over the examples that come with their expected
// explanations, each row fires as often as those explanations name it, and
// every other row is listed as never fired.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "group_test_support.h"
#include "host/csv/csv_codec.h"

namespace talvik::test {
namespace {

namespace fs = std::filesystem;

// Counts each row name in the expected explanations, runs coverage over the matching requests
// joined in one file, then compares both tallies.
TEST(CoverageCommandTest, RowsFireAsOftenAsTheExamplesExplanationsNameThem) {
  TempDir dir;
  const std::string examples = std::string(TALVIK_SOURCE_DIR) + "examples/";
  std::string inputs;
  std::map<std::string, uint64_t> named;
  for (const auto& entry : fs::directory_iterator(examples)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".explain.jsonl")) continue;
    // 14 is the length of ".explain.jsonl", so "a.explain.jsonl" leaves "a", whose requests are in
    // "a.jsonl".
    const std::string stem = name.substr(0, name.size() - 14);
    inputs += ReadFile(examples + stem + ".jsonl");
    const std::string explained = ReadFile(entry.path());
    // The 7 characters of the key and opening quote are skipped, so the name runs from there to
    // the next quote.
    for (size_t at = 0; (at = explained.find("\"Row\":\"", at)) != std::string::npos;) {
      at += 7;
      ++named[explained.substr(at, explained.find('"', at) - at)];
    }
  }
  // With no explanations found, the comparison of two empty maps would prove nothing.
  ASSERT_FALSE(named.empty());
  WriteFile(dir / "in.jsonl", inputs);
  const CommandResult run = RunTalvik(
      {"coverage", "-q", (dir / "in.jsonl").string(), "-o", (dir / "rows.csv").string()}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  std::map<std::string, uint64_t> fired;
  size_t never = 0, rows = 0;
  for (const std::string& line : Lines(ReadFile(dir / "rows.csv"))) {
    std::vector<std::string> cells;
    std::string error;
    ASSERT_TRUE(host::SplitCsvRow(line, ',', cells, error)) << line;
    // Must stop the test here, since cells 5 and 9 are read below.
    ASSERT_EQ(cells.size(), 12u) << line;
    if (cells[0] == "Table") continue;
    ++rows;
    // Unfired rows stay out of the map, as the explanations give them no entry to equal.
    if (cells[9] == "0") {
      ++never;
      EXPECT_NE(run.out.find("  " + cells[5] + " -> "), std::string::npos) << cells[5];
    } else {
      fired[cells[5]] = std::stoull(cells[9]);
    }
  }
  EXPECT_EQ(fired, named);
  // Fails if two fired rows share a name, since the map keeps one entry for both.
  EXPECT_EQ(rows, fired.size() + never);
  EXPECT_NE(run.out.find("in all " + std::to_string(fired.size()) + " of " + std::to_string(rows) +
                         " rows fired"),
            std::string::npos)
      << run.out.substr(0, 2000);
}

}  // namespace
}  // namespace talvik::test
