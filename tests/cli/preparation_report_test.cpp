// DescribePreparation: the words every command uses for a table set that did
// not prepare.
#include "cli/preparation_report.h"

#include <gtest/gtest.h>

namespace talvik::cli {
namespace {

TEST(PreparationReportTest, NamesTheFolderThenEveryProblem) {
  PrepareReport report;
  EXPECT_EQ(DescribePreparation(report, "/t/"), "the tables in /t/ did not prepare");

  report.missingFiles = {"Lists.csv.enc", "Code.csv.enc"};
  report.loaderMessage = "InputRules - Rule list missing from list database";
  report.failedModes = {"APC", "EM"};
  EXPECT_EQ(DescribePreparation(report, "/t/"),
            "the tables in /t/ did not prepare\n"
            "  cannot open /t/Lists.csv.enc\n"
            "  cannot open /t/Code.csv.enc\n"
            "  loading stopped: InputRules - Rule list missing from list database\n"
            "  mode APC did not prepare\n"
            "  mode EM did not prepare");
}

}  // namespace
}  // namespace talvik::cli
