// CodeDeleteLogic: the positions each rule type marks, with and without
// trailing approach and site runs, trigger matches and deletion.
#include "rules/code_delete_logic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/rule_fixtures.h"
#include "support/table_fixture.h"

namespace talvik {
namespace {

using test::ApproachAndSiteStore;
using test::Rule;

// Marks as text, one character per procedure: 'x' marked, '.' not.
std::string Shown(const ProcedureMarks& marks, size_t size) {
  std::string text;
  // The size test comes before marks.test(i), so a mark set shorter than the list shows its
  // missing positions as '.' and is not asked beyond its end.
  for (size_t i = 0; i < size; ++i) text += i < marks.size() && marks.test(i) ? 'x' : '.';
  return text;
}

// Rules take these lists by address, so they stand at namespace scope and outlive the rule sets of
// the tests. Y751 is listed although it is an approach code, which the last DataItemInList case
// needs.
const ValueList kMains = {{"M1", 0}, {"M2", 0}, {"Y751", 0}};
// As in the evaluator tests: chain starts valued 1, approach and site codes 2..4.
const ValueList kChain = {{"M1", 1},   {"M2", 1},   {"Y751", 2}, {"Y752", 2},
                          {"Y753", 1}, {"Z941", 3}, {"Z942", 4}, {"X99", 2}};
const ValueList kZ941 = {{"Z941", 0}};
const ValueList kNothing;

// The trigger is a zero-based index into the procedures, while From and To inside a rule count
// from 1: From 2 and To 2 select index 1. The expected text needs one character per procedure,
// since Check compares it whole.
struct MarkCase {
  const char* what;
  RuleSet rules;
  StringList procedures;
  int trigger;
  bool withTrailing;
  std::string marked;
};

class CodeDeleteLogicTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(deleter_.prepare(ApproachAndSiteStore())); }

  void Check(const std::vector<MarkCase>& cases) {
    for (const MarkCase& c : cases) {
      // Each case starts with new marks, because marking adds to what is already set and an
      // earlier case would show through.
      ProcedureMarks marks(c.procedures.size());
      deleter_.markRuleProcedures(c.trigger, &c.rules, c.procedures, marks, c.withTrailing);
      EXPECT_EQ(Shown(marks, c.procedures.size()), c.marked) << c.what;
    }
  }

  CodeDeleteLogic deleter_;
};

// Without trailing marks the scan goes on through From..To and marks each listed code. With them,
// the first listed code that is no approach or site code also takes the run behind it, and the
// scan stops there: in M1, Y752, Z941, B, M2 the listed M2 stays unmarked. To limits where a
// listed code may be found, not how far its run reaches, so To 1 still marks three entries.
TEST_F(CodeDeleteLogicTest, DataItemInListMarksListedProceduresAndTheirTrailingRuns) {
  auto R = [](int32_t from, int32_t to) {
    return RuleSet{Rule(RuleType::kDataItemInList, "Procedure", &kMains, from, to)};
  };
  Check({
      {"listed procedures", R(1, 99), {"M1", "Y752", "B", "M2"}, 0, false, "x..x"},
      {"From..To", R(2, 2), {"M1", "M2", "M1"}, 0, false, ".x."},
      {"To ends the scan", R(1, 1), {"M1", "M2"}, 0, false, "x."},
      {"a trailing run, then the scan ends",
       R(1, 99),
       {"M1", "Y752", "Z941", "B", "M2"},
       0,
       true,
       "xxx.."},
      {"the run goes beyond To", R(1, 1), {"M1", "Y752", "Z941"}, 0, true, "xxx"},
      {"an empty entry ends the run", R(1, 99), {"M1", "", "Y752"}, 0, true, "x.."},
      {"a listed approach code opens no run",
       R(1, 99),
       {"Y751", "Z941", "M1", "Z942"},
       0,
       true,
       "x.xx"},
  });
}

// A code that is neither approach nor site drops the marks gathered so far, so only the chain
// still open at the end of the scan is marked: M1, Y751, B leaves nothing, and M2, Y752 after it
// marks indexes 3 and 4. An empty entry drops the chain too, unlike in RuleEvaluator, where a
// chain continues over it.
TEST_F(CodeDeleteLogicTest, NestedDataItemInListMarksTheLastChain) {
  auto R = [](int16_t threshold, int32_t from = 1) {
    return RuleSet{
        Rule(RuleType::kNestedDataItemInList, "Procedure", &kChain, from, 99, threshold)};
  };
  Check({
      {"level 2 marks values equal to 2", R(3), {"M1", "Y751", "Z941", "Y752"}, 0, false, "xx.x"},
      {"with trailing every approach and site code",
       R(3),
       {"M1", "Y751", "Z941", "Y752"},
       0,
       true,
       "xxxx"},
      {"another code clears the chain", R(3), {"M1", "Y751", "B"}, 0, false, "..."},
      {"and may start the next one", R(3), {"M1", "Y751", "B", "M2", "Y752"}, 0, false, "...xx"},
      {"an empty entry is no approach or site code here", R(3), {"M1", "", "Y751"}, 0, true, "..."},
      {"threshold 1 stops after the chain start", R(1), {"M1", "Y751", "Y752"}, 0, true, "x.."},
      {"From", R(3, 3), {"M1", "Y751", "M2", "Y752"}, 0, false, "..xx"},
  });
}

// The trailing flag changes which position is chosen. For rel it moves the mark from the first
// listed code of the run to the entry right after the trigger, if that is an approach or site
// code: Z941 at index 2 gives way to Y751 at index 1. For next it drops the list test, so the
// unlisted B is marked. A trigger that is negative, last or past the end has nothing after it to
// mark.
TEST_F(CodeDeleteLogicTest, RelAndNextMarkRelativeToTheTrigger) {
  const RuleSet rel{Rule(RuleType::kRelDataItemInList, "Procedure", &kZ941)};
  const RuleSet next{Rule(RuleType::kNextDataItemInList, "Procedure", &kZ941)};
  Check({
      {"rel: the first listed code of the run",
       rel,
       {"M1", "Y751", "Z941", "Z941"},
       0,
       false,
       "..x."},
      {"rel with trailing: the first code after the trigger",
       rel,
       {"M1", "Y751", "Z941"},
       0,
       true,
       ".x."},
      {"rel with trailing: not another code", rel, {"M1", "B", "Z941"}, 0, true, "..."},
      {"rel: the run ends at another code", rel, {"M1", "Y751", "B", "Z941"}, 0, false, "...."},
      {"rel: the run ends at an empty entry", rel, {"M1", "", "Z941"}, 0, false, "..."},
      {"rel: after a later trigger", rel, {"Z941", "M1", "Z941"}, 1, false, "..x"},
      {"rel: trigger on the last element", rel, {"M1", "Z941"}, 1, true, ".."},
      {"rel: trigger past the end", rel, {"M1", "Z941"}, 2, true, ".."},
      {"rel: negative trigger", rel, {"Z941", "Z941"}, -1, true, ".."},
      {"next: listed", next, {"M1", "Z941"}, 0, false, ".x"},
      {"next: not listed", next, {"M1", "B"}, 0, false, ".."},
      {"next with trailing: any code", next, {"M1", "B", "Z941"}, 0, true, ".x."},
      {"next: trigger on the last element", next, {"M1", "Z941"}, 1, true, ".."},
      {"next: trigger past the end", next, {"M1", "Z941"}, 5, true, ".."},
  });
}

TEST_F(CodeDeleteLogicTest, OtherTypesAndOtherItemsMarkNothing) {
  // M1 is in kMains and Z941 is a site code, so a DataItemInList rule on Procedure with trailing
  // marks would give "xx"; the cases expecting ".." therefore show that the type or the item kept
  // the rule out.
  const StringList procedures = {"M1", "Z941"};
  Check({
      {"AllDataItemInList",
       {Rule(RuleType::kAllDataItemInList, "Procedure", &kMains)},
       procedures,
       0,
       true,
       ".."},
      {"SumListValues",
       {Rule(RuleType::kSumListValues, "Procedure", &kMains, 1, 99, -1)},
       procedures,
       0,
       true,
       ".."},
      {"True", {Rule(RuleType::kTrue, "Procedure", nullptr)}, procedures, 0, true, ".."},
      {"rule on Diagnosis",
       {Rule(RuleType::kDataItemInList, "Diagnosis", &kMains)},
       procedures,
       0,
       true,
       ".."},
      {"rule on ProcedureOld",
       {Rule(RuleType::kNextDataItemInList, "ProcedureOld", &kZ941)},
       procedures,
       0,
       true,
       ".."},
      {"marks of several rules add up",
       {Rule(RuleType::kDataItemInList, "Diagnosis", &kMains),
        Rule(RuleType::kNextDataItemInList, "Procedure", &kZ941),
        Rule(RuleType::kDataItemInList, "Procedure", &kMains)},
       procedures,
       0,
       false,
       "xx"},
  });
}

TEST_F(CodeDeleteLogicTest, NoRuleSetOrUnpreparedMarksNothing) {
  const StringList procedures = {"M1", "Z941"};
  const RuleSet rules{Rule(RuleType::kDataItemInList, "Procedure", &kMains)};
  // One mark set serves both calls, since neither may set anything in it.
  ProcedureMarks marks(procedures.size());
  deleter_.markRuleProcedures(0, nullptr, procedures, marks, true);
  EXPECT_EQ(Shown(marks, 2), "..");

  CodeDeleteLogic unprepared;
  unprepared.markRuleProcedures(0, &rules, procedures, marks, true);
  EXPECT_EQ(Shown(marks, 2), "..");
  StringList kept = procedures;
  // Without preparation even the trigger entry stays, whereas a prepared deleter empties it also
  // when no row matched.
  unprepared.deleteTriggerProcedures(0, TriggerMatch(), kept);
  EXPECT_EQ(kept, procedures);
  EXPECT_FALSE(unprepared.isApproachOrSiteCode("Y751"));
}

// The empty code is excluded here, while RuleEvaluator::isApproachOrSite accepts it; the two tests
// cannot be exchanged.
TEST_F(CodeDeleteLogicTest, IsApproachOrSiteCodeExcludesEmptyCodes) {
  EXPECT_TRUE(deleter_.isApproachOrSiteCode("Y753"));
  EXPECT_TRUE(deleter_.isApproachOrSiteCode("Z942"));
  EXPECT_FALSE(deleter_.isApproachOrSiteCode(""));
  EXPECT_FALSE(deleter_.isApproachOrSiteCode("M1"));
}

// The rules mark nothing, so the result shows the trigger's own run alone: from index 2 it empties
// T, Y751 and Z941, passes over the empty entry between them and stops at R. The runs that rules
// mark end at an empty entry instead.
TEST_F(CodeDeleteLogicTest, DeletingATriggerEmptiesItsRunPastEmptyEntries) {
  const RuleSet nowhere{Rule(RuleType::kDataItemInList, "Procedure", &kNothing)};
  const TriggerGroup group{&nowhere, {{"XX01Z", "", &nowhere}}};
  const TriggerMatch match{&group, &group.rows[0]};
  StringList procedures = {"P", "Q", "T", "Y751", "", "Z941", "R"};
  deleter_.deleteTriggerProcedures(2, match, procedures);
  EXPECT_EQ(procedures, (StringList{"P", "Q", "", "", "", "", "R"}));
}

// The gate marks Q and its trailing Z941, the trigger marks itself at index 3, and the row rule
// marks B at index 4 although its list is empty, because trailing marks accept any next code. B
// also ends the trigger's run, which leaves Y751 unmarked.
TEST_F(CodeDeleteLogicTest, TriggerMatchMarksGateAndRowRulesWithTrailingRuns) {
  const ValueList q = {{"Q", 0}};
  const RuleSet gate{Rule(RuleType::kDataItemInList, "Procedure", &q)};
  const RuleSet row{Rule(RuleType::kNextDataItemInList, "Procedure", &kNothing)};
  const TriggerGroup group{&gate, {{"XX01Z", "", &row}}};
  const TriggerMatch match{&group, &group.rows[0]};
  const StringList procedures = {"P", "Q", "Z941", "T", "B", "Y751"};

  ProcedureMarks marks;  // sized by the call
  deleter_.markTriggerProcedures(3, match, procedures, marks);
  EXPECT_EQ(Shown(marks, procedures.size()), ".xxxx.");

  // Past the end only the rules' own marks remain.
  ProcedureMarks past(procedures.size());
  deleter_.markTriggerProcedures(6, match, procedures, past);
  EXPECT_EQ(Shown(past, procedures.size()), ".xx...");

  StringList deleted = procedures;
  deleter_.deleteTriggerProcedures(0, TriggerMatch(), deleted);
  EXPECT_EQ(deleted, (StringList{"", "Q", "Z941", "T", "B", "Y751"}));
}

TEST(CodeDeleteLogicPrepareTest, NeedsBothListsAndForgetsEarlierOnes) {
  test::PlainTables noSite;
  noSite.lists = "Approach,Y751,0\n";
  CodeDeleteLogic deleter;
  // The first preparation must succeed, otherwise the checks below could not tell forgotten lists
  // from lists that were never there. Had the old ones stayed, T and Y751 would both be emptied.
  ASSERT_TRUE(deleter.prepare(ApproachAndSiteStore()));
  const StringList procedures = {"T", "Y751"};
  const TriggerMatch none;
  auto partial = test::LoadTables(noSite);
  EXPECT_FALSE(deleter.prepare(*partial));
  StringList kept = procedures;
  deleter.deleteTriggerProcedures(0, none, kept);
  EXPECT_EQ(kept, procedures);
  EXPECT_FALSE(deleter.isApproachOrSiteCode("Y751"));
}

}  // namespace
}  // namespace talvik
