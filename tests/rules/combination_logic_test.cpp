// CombinationLogic: procedures replaced by the first combination row whose rules
// hold, the procedures those rules used emptied, on a small table set.
#include "rules/combination_logic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rules/code_delete_logic.h"
#include "rules/rule_evaluator.h"
#include "rules/rule_fixtures.h"
#include "support/table_fixture.h"

namespace talvik {
namespace {

using test::kApproachAndSiteLists;
using test::LoadTables;
using test::PlainTables;

// Combinations:
//   A01 + B01 in third place -> A99     K01 -> K98 (first of two rows that hold)
//   B01 -> B99                          R01 -> K01 (not combined again)
//   S01 with S02 anywhere -> S99        N01 + the next code a site code -> N99
//   T01 with M1 anywhere -> T99         F01 with M1 -> F98 (fails), F01 -> F99
PlainTables CombinationTables() {
  PlainTables t;
  t.lists = std::string(kApproachAndSiteLists) +
            "L_B,B01,0\nL_S,S01,0\nL_S,S02,0\nL_M,M1,0\nL_NONE,QQQ,0\n";
  // The columns are name, type, item, From, To, Threshold and list. Positions count from 1, so
  // C_THIRD_B looks at index 2 only. Positional rules such as C_NEXT_SITE leave From and To blank.
  t.ruleDefs =
      "C_TRUE,True,,,,,\n"
      "C_THIRD_B,DataItemInList,Procedure,3,3,,L_B\n"
      "C_SELF,DataItemInList,Procedure,1,99,,L_S\n"
      "C_NEXT_SITE,NextDataItemInList,Procedure,,,,Site\n"
      "C_M,DataItemInList,Procedure,1,99,,L_M\n"
      "C_FAILS,DataItemInList,Procedure,1,99,,L_NONE\n";
  // Row order matters for codes listed twice: K01 has two rows that hold and takes the first, F01
  // falls to its second row because no case contains QQQ.
  t.combinations =
      "A01,C_THIRD_B,A99\n"
      "B01,C_TRUE,B99\n"
      "K01,C_TRUE,K98\n"
      "K01,C_TRUE,K99\n"
      "R01,C_TRUE,K01\n"
      "S01,C_SELF,S99\n"
      "N01,C_NEXT_SITE,N99\n"
      "T01,C_M,T99\n"
      "F01,C_FAILS,F98\n"
      "F01,C_M,F99\n";
  return t;
}

class CombinationLogicTest : public ::testing::Test {
 protected:
  // The tables are loaded once for the suite and only read afterwards. release() gives up the
  // smart pointer's ownership, so TearDownTestSuite has to delete them.
  static void SetUpTestSuite() { data_ = LoadTables(CombinationTables()).release(); }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(evaluator_.prepare(*data_));
    ASSERT_TRUE(deleter_.prepare(*data_));
    // The evaluator and the deleter are prepared first, on the same tables, because the
    // combination step is prepared with both.
    ASSERT_TRUE(combination_.prepare(deleter_, evaluator_, *data_));
  }

  static const ReferenceData* data_;
  RuleEvaluator evaluator_;
  CodeDeleteLogic deleter_;
  CombinationLogic combination_;
};

const ReferenceData* CombinationLogicTest::data_ = nullptr;

// Entries are handled from front to back on the list as already changed. In A01, X, B01, Y751 the
// first entry becomes A99 and empties B01, so B01 no longer turns into B99 when its turn comes;
// Y751 stays, since no trailing run is taken. In S01, S02 the rule marks both, yet the trigger
// position ends as S99 and not empty. The second N01 is last in its list, has no next code and
// stays.
TEST_F(CombinationLogicTest, RewritesTheProcedureList) {
  struct {
    const char* what;
    StringList procedures;
    StringList expected;
  } cases[] = {
      {"the rules use the third procedure", {"A01", "X", "B01", "Y751"}, {"A99", "X", "", "Y751"}},
      {"rules that fail leave the code", {"A01", "B01"}, {"A01", "B99"}},
      {"an emptied procedure is not combined", {"A01", "Q", "B01"}, {"A99", "Q", ""}},
      {"only the first row that holds", {"K01"}, {"K98"}},
      {"a replacement is not looked up again", {"R01", "X"}, {"K01", "X"}},
      {"the trigger itself may be marked", {"S01", "S02"}, {"S99", ""}},
      {"rules read the trigger position", {"B", "N01", "Z941", "N01"}, {"B", "N99", "", "N01"}},
      {"no trailing run of approach codes", {"T01", "M1", "Y751"}, {"T99", "", "Y751"}},
      {"the second row when the first fails", {"F01", "M1"}, {"F99", ""}},
      {"empty and separator entries", {"", "|", "B01"}, {"", "|", "B99"}},
  };
  for (const auto& c : cases) {
    EpisodeRecord record;
    record.arrays["Procedure"] = c.procedures;
    ASSERT_TRUE(combination_.apply(record)) << c.what;
    EXPECT_EQ(record.arrays["Procedure"], c.expected) << c.what;
    // The trigger field is expected in each case, whether or not a code was replaced.
    EXPECT_EQ(record.itemOrEmpty("GateTriggerField"), "Procedure") << c.what;
  }
}

TEST_F(CombinationLogicTest, WithoutCombinationsOnlyTheTriggerFieldIsSet) {
  EpisodeRecord record;
  record.arrays["Procedure"] = {"H011", "Y751", ""};
  record.arrays["ProcedureOld"] = {"H011", "Y751", ""};
  ASSERT_TRUE(combination_.apply(record));
  EXPECT_EQ(record.arrays["Procedure"], record.arrays["ProcedureOld"]);
  // The whole item map is compared, so a trigger position written for codes without a combination
  // row would fail here.
  EXPECT_EQ(record.items, (ItemMap{{"GateTriggerField", "Procedure"}}));

  EpisodeRecord none;
  ASSERT_TRUE(combination_.apply(none));
  // An absent procedure list counts as success and leaves an empty Procedure array on the record.
  EXPECT_EQ(none.arrays, (ArrayMap{{"Procedure", {}}}));
}

TEST_F(CombinationLogicTest, TriggerItemsStayOnTheRecord) {
  EpisodeRecord record;
  // Index 11 needs two digits, so the position must be written as a full decimal number and
  // counted from 0.
  record.arrays["Procedure"] = {"X", "X", "X", "X", "X", "X", "X", "X", "X", "X", "X", "B01"};
  ASSERT_TRUE(combination_.apply(record));
  EXPECT_EQ(record.itemOrEmpty("GateTriggerPos"), "11");
  EXPECT_EQ(record.arrays["Procedure"].back(), "B99");
}

TEST_F(CombinationLogicTest, UnpreparedLeavesTheRecordUntouched) {
  EpisodeRecord record;
  record.arrays["Procedure"] = {"K01"};
  CombinationLogic unprepared;
  EXPECT_FALSE(unprepared.apply(record));

  // A failed preparation forgets the earlier table set.
  PlainTables noSite;
  noSite.lists = "Approach,Y751,0\n";
  auto partial = LoadTables(noSite);
  // SetUp had prepared this object successfully, so the refusal below comes from the failed second
  // preparation.
  EXPECT_FALSE(combination_.prepare(deleter_, evaluator_, *partial));
  EXPECT_FALSE(combination_.apply(record));
  EXPECT_EQ(record.arrays, (ArrayMap{{"Procedure", {"K01"}}}));
  // Even GateTriggerField, which a prepared step sets on an empty record, must be missing.
  EXPECT_TRUE(record.items.empty());
}

}  // namespace
}  // namespace talvik
