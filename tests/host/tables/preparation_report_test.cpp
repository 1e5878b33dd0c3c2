// DescribePreparation: the words every command uses for a table set that did
// not prepare.
#include "host/tables/preparation_report.h"

#include <gtest/gtest.h>

namespace talvik::host {
namespace {

TEST(PreparationReportTest, NamesTheFolderThenEveryProblem) {
  PrepareReport report;
  EXPECT_EQ(DescribePreparation(report, "/t/"), "the tables in /t/ did not prepare");

  report.missingFiles = {"Lists.csv.enc", "Code.csv.enc"};
  report.loaderMessage = "InputRules - Rule list missing from list database";
  report.loaderDetail = "RuleDefs record 2 (rule set \"X\") names the list \"L\", which ...";
  report.failedModes = {"APC", "EM"};
  report.failedModeMisses = {{R"(list "Approach" (Lists))", R"(rule set "R" (RuleDefs))"}, {}};
  EXPECT_EQ(DescribePreparation(report, "/t/"),
            "the tables in /t/ did not prepare\n"
            "  cannot open /t/Lists.csv.enc\n"
            "  cannot open /t/Code.csv.enc\n"
            "  loading stopped: InputRules - Rule list missing from list database\n"
            "    that is: RuleDefs record 2 (rule set \"X\") names the list \"L\", which ...\n"
            "  mode APC did not prepare: it found no list \"Approach\" (Lists), no rule set \"R\" "
            "(RuleDefs)\n"
            "  mode EM did not prepare\n"
            "    (a mode that did not prepare lacks a hierarchy, trigger item, list or rule set "
            "it needs in these tables; its answers are not to be trusted)");
}

}  // namespace
}  // namespace talvik::host
