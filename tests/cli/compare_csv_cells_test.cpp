// talvik compare --expected against the CSV that `talvik group` wrote: read
// with the --keep-columns, --no-trim and --line-column it was written with,
// the same input and tables find no difference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/group_test_support.h"

namespace talvik::test {
namespace {

TEST(CompareCsvCellsTest, GroupsOwnOutputMatchesUnderItsCellOptions) {
  TempDir dir;
  WriteFile(dir / "in.csv",
            "PatientId,SpellId,Group,Age,Invest,Treat,Ward\n"
            "P1 ,A,EM,40,13;03,11;01, W1\n"
            "P2,B,EM,30,05,,W2\n");
  const std::vector<std::vector<std::string>> cases = {
      {"--keep-columns", "none"},
      {"--keep-columns", "Ward"},
      {"--no-trim"},
      {"--no-trim", "--keep-columns", "none"},
      {"--line-column", "Line"},
  };
  for (const std::vector<std::string>& options : cases) {
    SCOPED_TRACE(testing::PrintToString(options));
    std::vector<std::string> group = {"group", "-q", (dir / "in.csv").string(), "-o",
                                      (dir / "expected.csv").string()};
    group.insert(group.end(), options.begin(), options.end());
    const CommandResult grouped = RunTalvik(group, dir);
    ASSERT_EQ(grouped.status, 0) << grouped.err;
    std::vector<std::string> compare = {"compare", "-q", "--expected",
                                        (dir / "expected.csv").string(), (dir / "in.csv").string()};
    compare.insert(compare.end(), options.begin(), options.end());
    const CommandResult compared = RunTalvik(compare, dir);
    EXPECT_EQ(compared.status, 0) << compared.err;
    EXPECT_EQ(compared.out, "");
  }
}

}  // namespace
}  // namespace talvik::test
