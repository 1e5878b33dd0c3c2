// DescribePreparation: the words every command uses for a table set that did
// not prepare.
#include "host/tables/preparation_report.h"

#include <gtest/gtest.h>

namespace talvik::host {
namespace {

TEST(PreparationReportTest, NamesTheFolderThenEveryProblem) {
  // An empty report gives the opening line alone, with no line break after it. The folder comes
  // with its closing slash, as file names are appended to it directly.
  PrepareReport report;
  EXPECT_EQ(DescribePreparation(report, "/t/"), "the tables in /t/ did not prepare");

  // Files are listed in the order given here, not sorted.
  report.missingFiles = {"Lists.csv.enc", "Code.csv.enc"};
  report.loaderMessage = "InputRules - Rule list missing from list database";
  report.loaderDetail = "RuleDefs record 2 (rule set \"X\") names the list \"L\", which ...";
  report.failedModes = {"APC", "EM"};
  // Misses pair with failedModes by index: APC gets both, while EM's empty list leaves its line
  // without "it found".
  report.failedModeMisses = {{R"(list "Approach" (Lists))", R"(rule set "R" (RuleDefs))"}, {}};
  // The closing lines take their files from the brackets that end each miss: "(Lists)" becomes
  // /t/Lists.csv.enc, even though that file is already listed as one that cannot be opened.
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
            "it needs in these tables; its answers are not to be trusted)\n"
            "  /t/Lists.csv.enc lacks what is named above (cut short?)\n"
            "  /t/RuleDefs.csv.enc lacks what is named above (cut short?)");

  // The file a loader's detail names as lacking something is named too.
  PrepareReport loader;
  // No mode failed here, so the file name can come only from the detail's "which RuleDefs does not
  // hold". The leading line break in the text sought makes it match a line of its own.
  loader.loaderMessage = "ImportTriggers  - Rule missing from table";
  loader.loaderDetail =
      "TriggerAndRulesToHrg record 9 (hierarchy \"H\") names the rule set \"R\", "
      "which RuleDefs does not hold";
  EXPECT_NE(DescribePreparation(loader, "/t/")
                .find("\n  /t/RuleDefs.csv.enc lacks what is named "
                      "above (cut short?)"),
            std::string::npos);
}

// A mode that prepared without a validation list it names leaves out the
// checks that need it: each file lacking something is one problem per mode.
TEST(PreparationReportTest, ModesThatWentWithoutAListNameItsFile) {
  PrepareReport report;
  EXPECT_TRUE(IncompleteModeProblems(report, "/t/").empty());
  report.incompleteModes = {"APC", "NCC"};
  // Three misses make two problems: APC's two lie in the same file and are joined into one, while
  // NCC's stays apart although it concerns that file too.
  report.incompleteModeMisses = {
      {R"(validation list "SEX" (ValidationLists))", R"(validation list "Age" (ValidationLists))"},
      {R"(validation list "GestLen" (ValidationLists))"}};
  const std::vector<TableFileProblem> problems = IncompleteModeProblems(report, "/t/");
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].path, "/t/ValidationLists.csv.enc");
  // The file counts as opened, since what it lacks is a list and not the file itself.
  EXPECT_TRUE(problems[0].opened);
  EXPECT_EQ(problems[0].problem,
            R"(holds no validation list "SEX", no validation list "Age"; mode APC goes without )"
            "(cut short?)");
  EXPECT_EQ(problems[1].problem,
            R"(holds no validation list "GestLen"; mode NCC goes without (cut short?))");
}

}  // namespace
}  // namespace talvik::host
