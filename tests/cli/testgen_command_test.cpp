// talvik testgen on both demonstration table sets: its requests fire every
// row that coverage does not list as unreachable, testgen and coverage claim
// the same rows unreachable (Core4 OPCS A402, which MTPH does not rank, among
// them), the requests group without an error as a rule, and with their
// expected responses they make a test pack that the set passes under
// compare --expected.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "group_test_support.h"
#include "host/csv/csv_codec.h"

namespace talvik::test {
namespace {

class TestgenCommandTest : public testing::TestWithParam<const char*> {};

TEST_P(TestgenCommandTest, FiresEveryRowCoverageDoesNotListAsUnreachable) {
  TempDir dir;
  const std::string tables = GetParam();
  const std::string pack = (dir / "pack.jsonl").string();
  const CommandResult generated = RunTalvik({"testgen", "--tables", tables, "-o", pack}, dir);
  EXPECT_EQ(generated.status, 0) << generated.err << generated.out.substr(0, 300);
  const CommandResult covered = RunTalvik(
      {"coverage", "-q", "--tables", tables, pack, "-o", (dir / "rows.csv").string()}, dir);
  ASSERT_EQ(covered.status, 0) << covered.err;
  std::set<std::string> neither;
  size_t rows = 0, unreachable = 0;
  bool unranked = false;
  for (const std::string& line : Lines(ReadFile(dir / "rows.csv"))) {
    std::vector<std::string> cells;
    std::string error;
    ASSERT_TRUE(host::SplitCsvRow(line, ',', cells, error)) << line;
    if (cells[0] == "Table") continue;
    ++rows;
    unreachable += !cells[11].empty();
    unranked = unranked ||
               (cells[5] == "Core4 OPCS A402 #1" && cells[11].starts_with("an unranked value"));
    if (cells[9] == "0" && cells[11].empty()) neither.insert(cells[5]);
  }
  EXPECT_GT(rows, 3000u);
  EXPECT_TRUE(neither.empty()) << *neither.begin();
  EXPECT_TRUE(unranked);
  EXPECT_NE(generated.out.find("; " + std::to_string(unreachable) + " no request can reach"),
            std::string::npos)
      << generated.out.substr(0, 300);

  // Grouped with the set, the requests and their responses are a test pack
  // the set passes; nearly all of them group without an error.
  const std::string expected = (dir / "pack.expected.jsonl").string();
  ASSERT_EQ(RunTalvik({"group", "-q", "--tables", tables, pack, "-o", expected}, dir).status, 0);
  size_t successes = 0;
  const std::vector<std::string> responses = Lines(ReadFile(expected));
  for (const std::string& response : responses)
    successes += response.starts_with("{\"Success\":true");
  EXPECT_GT(successes * 10, responses.size() * 9);
  const CommandResult compared =
      RunTalvik({"compare", "-q", "--tables", tables, "--expected", expected, pack, "-o",
                 (dir / "differences.jsonl").string()},
                dir);
  EXPECT_EQ(compared.status, 0) << compared.err;
}

INSTANTIATE_TEST_SUITE_P(DemonstrationSets, TestgenCommandTest,
                         testing::Values(TALVIK_DEMO_TABLES, TALVIK_DEMO_NEXT_TABLES));

}  // namespace
}  // namespace talvik::test
