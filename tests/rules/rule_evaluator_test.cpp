// RuleEvaluator: each rule type on tables of cases, rule sets as conjunctions,
// the items reading creates, the trigger search order and preparation.
#include "rules/rule_evaluator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/rule_fixtures.h"
#include "support/table_fixture.h"

namespace talvik {
namespace {

using test::ApproachAndSiteStore;
using test::LoadTables;
using test::PlainTables;
using test::Record;
using test::Rule;

struct Case {
  // The text is streamed into the failure message and is the only way to tell which row of a table
  // failed.
  const char* what;
  RuleDef rule;
  ItemMap items;
  ArrayMap arrays;
  bool excludeDgvp;
  bool expected;
};

class RuleEvaluatorTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(evaluator_.prepare(ApproachAndSiteStore())); }

  void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      // Each case builds its own record because evaluate() can create items on the record it
      // reads.
      EpisodeRecord record = Record(c.items, c.arrays);
      RuleSet rules{c.rule};
      EXPECT_EQ(evaluator_.evaluate(record, &rules, c.excludeDgvp), c.expected) << c.what;
    }
  }

  RuleEvaluator evaluator_;
};

// Membership alone counts for the list rules, so the values matter only to sums and chains. The -1
// in kMethods shows that a negative value does not make a code unlisted.
const ValueList kCodes = {{"A01", 1}, {"A02", 2}, {"A03", 3}};
const ValueList kMethods = {{"21", -1}, {"22", -1}};

// The item's kind decides where the rule reads: ADMIMETH comes from items, Diagnosis from arrays,
// and a value under the right name in the other map is ignored. Scratch is of neither kind and
// fails although both maps hold it. With the exclusion on, one entry equal to DGVP is passed over
// per scan, for Procedure and ProcedureOld only. The scan begins at From: with positions 2..2 of
// A01, A01 the copy inside the range is the one passed over, so the rule fails.
TEST_F(RuleEvaluatorTest, DataItemInList) {
  const auto T = RuleType::kDataItemInList;
  Check({
      {"single item in the list",
       Rule(T, "ADMIMETH", &kMethods),
       {{"ADMIMETH", "21"}},
       {},
       false,
       true},
      {"single item not in the list",
       Rule(T, "ADMIMETH", &kMethods),
       {{"ADMIMETH", "2"}},
       {},
       false,
       false},
      {"single item absent",
       Rule(T, "ADMIMETH", &kMethods),
       {},
       {{"ADMIMETH", {"21"}}},
       false,
       false},
      {"array, listed at 2 of 2..3",
       Rule(T, "Diagnosis", &kCodes, 2, 3),
       {},
       {{"Diagnosis", {"B", "A01", "C", "D"}}},
       false,
       true},
      {"array, listed at 3 of 2..3",
       Rule(T, "Diagnosis", &kCodes, 2, 3),
       {},
       {{"Diagnosis", {"B", "C", "A02", "D"}}},
       false,
       true},
      {"array, listed at 1 and 4 only",
       Rule(T, "Diagnosis", &kCodes, 2, 3),
       {},
       {{"Diagnosis", {"A01", "C", "D", "A02"}}},
       false,
       false},
      {"array shorter than To",
       Rule(T, "Diagnosis", &kCodes, 2, 99),
       {},
       {{"Diagnosis", {"C", "A03"}}},
       false,
       true},
      {"array absent", Rule(T, "Diagnosis", &kCodes), {{"Diagnosis", "A01"}}, {}, false, false},
      {"name outside the dictionary",
       Rule(T, "Scratch", &kCodes),
       {{"Scratch", "A01"}},
       {{"Scratch", {"A01"}}},
       false,
       false},
      {"DGVP alone is passed over",
       Rule(T, "Procedure", &kCodes),
       {{"DGVP", "A01"}},
       {{"Procedure", {"A01", "B"}}},
       true,
       false},
      {"DGVP twice: the second counts",
       Rule(T, "Procedure", &kCodes),
       {{"DGVP", "A01"}},
       {{"Procedure", {"A01", "A01"}}},
       true,
       true},
      {"another listed code than DGVP",
       Rule(T, "Procedure", &kCodes),
       {{"DGVP", "A01"}},
       {{"Procedure", {"A01", "A02"}}},
       true,
       true},
      {"DGVP counts without the exclusion",
       Rule(T, "Procedure", &kCodes),
       {{"DGVP", "A01"}},
       {{"Procedure", {"A01"}}},
       false,
       true},
      {"exclusion applies to ProcedureOld",
       Rule(T, "ProcedureOld", &kCodes),
       {{"DGVP", "A01"}},
       {{"ProcedureOld", {"A01"}}},
       true,
       false},
      {"exclusion does not apply to Diagnosis",
       Rule(T, "Diagnosis", &kCodes),
       {{"DGVP", "A01"}},
       {{"Diagnosis", {"A01"}}},
       true,
       true},
      {"DGVP outside From..To is not passed over",
       Rule(T, "Procedure", &kCodes, 2, 2),
       {{"DGVP", "A01"}},
       {{"Procedure", {"A01", "A01"}}},
       true,
       false},
  });
}

// Chain values: M1 and M2 start chains (1); approach codes Y751, Y752 are 2 and
// Y753 is 1; sites Z941 is 3 and Z942 is 4; X99 is valued 2 but is neither.
const ValueList kChain = {{"M1", 1},   {"M2", 1},   {"Y751", 2}, {"Y752", 2},
                          {"Y753", 1}, {"Z941", 3}, {"Z942", 4}, {"X99", 2}};

// A chain starts at value 1 and holds once it has collected as many different values as Threshold,
// in any order: M2 (1), Z941 (3), Y752 (2) reach 3. A value above Threshold, such as Z942 (4), is
// ignored without ending the chain. A repeated value ends it, and the repeating element is then
// tried as a new start: in M1, Y753, Y751, Z941 the second 1 opens 1, 2, 3, while in M1, Y751,
// Y753, Z941 only 1 and 3 follow the restart and the rule fails.
TEST_F(RuleEvaluatorTest, NestedDataItemInList) {
  const auto T = RuleType::kNestedDataItemInList;
  // Wraps the codes as the Procedure array. The cases on other names write the map out, because
  // this rule type takes any array and applies the DGVP exclusion to any, where DataItemInList
  // restricts both.
  auto procs = [](StringList codes) { return ArrayMap{{"Procedure", std::move(codes)}}; };
  Check({
      {"threshold 1: a chain start is enough",
       Rule(T, "Procedure", &kChain, 1, 99, 1),
       {},
       procs({"B", "M1"}),
       false,
       true},
      {"threshold 1: no chain start",
       Rule(T, "Procedure", &kChain, 1, 99, 1),
       {},
       procs({"B", "Y751"}),
       false,
       false},
      {"1, 2, 3 over approach and site",
       Rule(T, "Procedure", &kChain, 1, 99, 3),
       {},
       procs({"M1", "Y751", "Z941"}),
       false,
       true},
      {"empty entries continue a chain",
       Rule(T, "Procedure", &kChain, 1, 99, 3),
       {},
       procs({"M1", "", "Y751", "", "Z941"}),
       false,
       true},
      {"another code breaks the chain",
       Rule(T, "Procedure", &kChain, 1, 99, 3),
       {},
       procs({"M1", "Y751", "X99", "Z941"}),
       false,
       false},
      {"the count restarts at a new chain",
       Rule(T, "Procedure", &kChain, 1, 99, 3),
       {},
       procs({"M1", "Y751", "B", "M2", "Z941", "Y752"}),
       false,
       true},
      {"a value above Threshold keeps the chain",
       Rule(T, "Procedure", &kChain, 1, 99, 3),
       {},
       procs({"M1", "Z942", "Y751", "Z941"}),
       false,
       true},
      {"a repeated value closes the chain",
       Rule(T, "Procedure", &kChain, 1, 99, 3),
       {},
       procs({"M1", "Y751", "Y752", "Z941"}),
       false,
       false},
      {"the repeating element starts a new chain",
       Rule(T, "Procedure", &kChain, 1, 99, 3),
       {},
       procs({"M1", "Y753", "Y751", "Z941"}),
       false,
       true},
      {"the new chain counts from its start",
       Rule(T, "Procedure", &kChain, 1, 99, 3),
       {},
       procs({"M1", "Y751", "Y753", "Z941"}),
       false,
       false},
      {"chain start before From",
       Rule(T, "Procedure", &kChain, 2, 99, 1),
       {},
       procs({"M1", "B"}),
       false,
       false},
      {"chain start after To",
       Rule(T, "Procedure", &kChain, 1, 1, 1),
       {},
       procs({"B", "M1"}),
       false,
       false},
      {"To cuts the chain short",
       Rule(T, "Procedure", &kChain, 1, 2, 3),
       {},
       procs({"M1", "Y751", "Z941"}),
       false,
       false},
      {"DGVP is passed over as a chain start",
       Rule(T, "Procedure", &kChain, 1, 99, 1),
       {{"DGVP", "M1"}},
       procs({"M1"}),
       true,
       false},
      {"DGVP is passed over once",
       Rule(T, "Procedure", &kChain, 1, 99, 1),
       {{"DGVP", "M1"}},
       procs({"M1", "M1"}),
       true,
       true},
      {"DGVP inside a chain is not passed over",
       Rule(T, "Procedure", &kChain, 1, 99, 2),
       {{"DGVP", "Y751"}},
       procs({"M1", "Y751"}),
       true,
       true},
      {"exclusion applies to any list",
       Rule(T, "Diagnosis", &kChain, 1, 99, 1),
       {{"DGVP", "M1"}},
       {{"Diagnosis", {"M1"}}},
       true,
       false},
      {"any entry of arrays, whatever its kind",
       Rule(T, "Scratch", &kChain, 1, 99, 1),
       {},
       {{"Scratch", {"M1"}}},
       false,
       true},
      {"array absent", Rule(T, "Procedure", &kChain, 1, 99, 1), {}, {}, false, false},
  });
}

// N is negative so that a sum can fall again: A, B, N gives 2 + 3 - 1 = 4 and misses a Threshold
// of 5.
const ValueList kWeights = {{"A", 2}, {"B", 3}, {"N", -1}};

// Both types add the values of the listed codes within From..To and hold when the sum is at least
// Threshold; unlisted codes add nothing. A three times is 6 for the plain sum and 2 for the
// distinct one. An absent array fails before any comparison: an empty sum of 0 would otherwise
// meet the Threshold of -1 in those cases.
TEST_F(RuleEvaluatorTest, SumListValuesAndSumDistinctValues) {
  const auto S = RuleType::kSumListValues;
  const auto D = RuleType::kSumDistinctValues;
  auto codes = [](StringList list) { return ArrayMap{{"Diagnosis", std::move(list)}}; };
  Check({
      {"sum reaches Threshold",
       Rule(S, "Diagnosis", &kWeights, 1, 99, 5),
       {},
       codes({"A", "X", "B"}),
       false,
       true},
      {"sum below Threshold",
       Rule(S, "Diagnosis", &kWeights, 1, 99, 5),
       {},
       codes({"A", "A"}),
       false,
       false},
      {"a repeated code counts each time",
       Rule(S, "Diagnosis", &kWeights, 1, 99, 6),
       {},
       codes({"A", "A", "A"}),
       false,
       true},
      {"negative values subtract",
       Rule(S, "Diagnosis", &kWeights, 1, 99, 5),
       {},
       codes({"A", "B", "N"}),
       false,
       false},
      {"only From..To counts",
       Rule(S, "Diagnosis", &kWeights, 2, 2, 3),
       {},
       codes({"B", "A", "B"}),
       false,
       false},
      {"signed comparison with a negative Threshold",
       Rule(S, "Diagnosis", &kWeights, 1, 99, -1),
       {},
       codes({"N"}),
       false,
       true},
      {"any entry of arrays, whatever its kind",
       Rule(S, "Scratch", &kWeights, 1, 99, 2),
       {},
       {{"Scratch", {"A"}}},
       false,
       true},
      {"sum: array absent", Rule(S, "Diagnosis", &kWeights, 1, 99, -1), {}, {}, false, false},
      {"distinct: a repeated code counts once",
       Rule(D, "Diagnosis", &kWeights, 1, 99, 6),
       {},
       codes({"A", "A", "A"}),
       false,
       false},
      {"distinct: different codes add up",
       Rule(D, "Diagnosis", &kWeights, 1, 99, 5),
       {},
       codes({"A", "B", "A", "X"}),
       false,
       true},
      {"distinct: only From..To counts",
       Rule(D, "Diagnosis", &kWeights, 2, 3, 5),
       {},
       codes({"B", "A", "A"}),
       false,
       false},
      {"distinct: array absent", Rule(D, "Diagnosis", &kWeights, 1, 99, -1), {}, {}, false, false},
  });
}

const ValueList kZ941 = {{"Z941", 0}};
// B is neither an approach nor a site code. That lets the same list fail for the relative rule and
// hold for the next-element rule.
const ValueList kB = {{"B", 0}};

// The scan starts behind the zero-based trigger position and runs over approach codes, site codes
// and empty entries until it meets a listed one. From index 0 it passes Y751 and the empty entry
// and finds Z941 at index 3. B ends the run before its listing counts, so even a list that holds B
// fails. CodeDeleteLogic ends its run at an empty entry, so a rule can hold here and mark nothing
// there.
TEST_F(RuleEvaluatorTest, RelDataItemInList) {
  const auto T = RuleType::kRelDataItemInList;
  const ArrayMap procedures = {{"Procedure", {"M1", "Y751", "", "Z941", "B"}}};
  // The position travels as text, which lets the cases feed malformed values: " +1 and more" has
  // to read as 1, and a number too large for 64 bits has to count as past the end, not wrap round
  // to a valid index.
  auto at = [](const char* position) {
    return ItemMap{{"GateTriggerField", "Procedure"}, {"GateTriggerPos", position}};
  };
  Check({
      {"passes over empty and unlisted approach codes", Rule(T, "Procedure", &kZ941), at("0"),
       procedures, false, true},
      {"stops at the first other code", Rule(T, "Procedure", &kB), at("0"), procedures, false,
       false},
      {"scans after the trigger only", Rule(T, "Procedure", &kZ941), at("3"), procedures, false,
       false},
      {"From and To are not used", Rule(T, "Procedure", &kZ941, 1, 1), at("1"), procedures, false,
       true},
      {"position read leniently", Rule(T, "Procedure", &kZ941), at(" +1 and more"), procedures,
       false, true},
      {"absent position reads as 0",
       Rule(T, "Procedure", &kZ941),
       {{"GateTriggerField", "Procedure"}},
       procedures,
       false,
       true},
      {"trigger on the last element", Rule(T, "Procedure", &kB), at("4"), procedures, false, false},
      {"position past the end", Rule(T, "Procedure", &kB), at("99999999999999999999"), procedures,
       false, false},
      {"negative position", Rule(T, "Procedure", &kZ941), at("-7"), procedures, false, false},
      {"trigger on another item",
       Rule(T, "Procedure", &kZ941),
       {{"GateTriggerField", "Diagnosis"}, {"GateTriggerPos", "0"}},
       procedures,
       false,
       false},
      {"no trigger item", Rule(T, "Procedure", &kZ941), {}, procedures, false, false},
      {"not a list item",
       Rule(T, "Scratch", &kZ941),
       {{"GateTriggerField", "Scratch"}, {"GateTriggerPos", "0"}},
       {{"Scratch", {"M1", "Z941"}}},
       false,
       false},
      {"array absent", Rule(T, "Procedure", &kZ941), at("0"), {}, false, false},
  });
}

// Only the entry directly behind the trigger is tested, and it may be any code, not just an
// approach or site code. The position 9223372036854775807 is the largest 64-bit signed value, so
// adding 1 to it before the range check would overflow; the rule must simply fail.
TEST_F(RuleEvaluatorTest, NextDataItemInList) {
  const auto T = RuleType::kNextDataItemInList;
  const ArrayMap procedures = {{"Procedure", {"M1", "Z941", "B"}}};
  auto at = [](const char* position) {
    return ItemMap{{"GateTriggerField", "Procedure"}, {"GateTriggerPos", position}};
  };
  Check({
      {"next element listed", Rule(T, "Procedure", &kZ941), at("0"), procedures, false, true},
      {"next element not listed", Rule(T, "Procedure", &kZ941), at("1"), procedures, false, false},
      {"any code may follow", Rule(T, "Procedure", &kB), at("1"), procedures, false, true},
      {"only the very next element", Rule(T, "Procedure", &kB), at("0"), procedures, false, false},
      {"trigger on the last element", Rule(T, "Procedure", &kB), at("2"), procedures, false, false},
      {"position past the end", Rule(T, "Procedure", &kB), at("9223372036854775807"), procedures,
       false, false},
      {"trigger on another item",
       Rule(T, "Procedure", &kZ941),
       {{"GateTriggerField", "Diagnosis"}, {"GateTriggerPos", "0"}},
       procedures,
       false,
       false},
  });
}

const ValueList kQ1 = {{"Q1", 0}};

// The rule holds if either the current list or its Old twin holds, which keeps codes visible after
// an earlier step emptied them. From..To and the DGVP exclusion apply to each list separately:
// with Q1 as DGVP, Procedure {Q1} is used up by the exclusion, and ProcedureOld {Q1, Q1} still has
// its second copy. Single items have no twin, so ADMIMETHOld is not read.
TEST_F(RuleEvaluatorTest, AllDataItemInListReadsTheOldTwin) {
  const auto T = RuleType::kAllDataItemInList;
  Check({
      {"still in the current list",
       Rule(T, "Procedure", &kQ1),
       {},
       {{"Procedure", {"Q1"}}, {"ProcedureOld", {"Q1"}}},
       false,
       true},
      {"removed but in ProcedureOld",
       Rule(T, "Procedure", &kQ1),
       {},
       {{"Procedure", {"M1", ""}}, {"ProcedureOld", {"M1", "Q1"}}},
       false,
       true},
      {"in neither",
       Rule(T, "Procedure", &kQ1),
       {},
       {{"Procedure", {"M1"}}, {"ProcedureOld", {"M1"}}},
       false,
       false},
      {"no Old twin", Rule(T, "Procedure", &kQ1), {}, {{"Procedure", {"M1"}}}, false, false},
      {"only the Old twin",
       Rule(T, "Procedure", &kQ1),
       {},
       {{"ProcedureOld", {"Q1"}}},
       false,
       true},
      {"From..To applies to the twin",
       Rule(T, "Procedure", &kQ1, 1, 1),
       {},
       {{"Procedure", {"M1"}}, {"ProcedureOld", {"M1", "Q1"}}},
       false,
       false},
      {"DGVP passed over in both lists",
       Rule(T, "Procedure", &kQ1),
       {{"DGVP", "Q1"}},
       {{"Procedure", {"Q1"}}, {"ProcedureOld", {"Q1"}}},
       true,
       false},
      {"DGVP passed over once per list",
       Rule(T, "Procedure", &kQ1),
       {{"DGVP", "Q1"}},
       {{"Procedure", {"Q1"}}, {"ProcedureOld", {"Q1", "Q1"}}},
       true,
       true},
      {"single item: the plain test",
       Rule(T, "ADMIMETH", &kMethods),
       {{"ADMIMETH", "22"}},
       {},
       false,
       true},
      {"single item: no twin is read",
       Rule(T, "ADMIMETH", &kMethods),
       {{"ADMIMETH", "1"}},
       {{"ADMIMETHOld", {"22"}}},
       false,
       false},
  });
}

TEST_F(RuleEvaluatorTest, TypesWithoutEvaluationAndRulesWithoutListDecideNothing) {
  // The trigger items point at index 0, whose next element A01 is in kCodes, so a positional rule
  // fails here for want of a list and not for want of a trigger.
  const ItemMap items = {{"GateTriggerField", "Procedure"}, {"GateTriggerPos", "0"}, {"DGVP", "X"}};
  const ArrayMap arrays = {{"Procedure", {"A01", "A01"}}, {"ProcedureOld", {"A01"}}};
  std::vector<Case> cases = {
      {"DGVPInList", Rule(RuleType::kDgvpInList, "Procedure", &kCodes), items, arrays, true, false},
      {"NestedDGVPInList", Rule(RuleType::kNestedDgvpInList, "Procedure", &kCodes), items, arrays,
       true, false},
      {"a type outside 0..9", Rule(static_cast<RuleType>(42), "Procedure", &kCodes), items, arrays,
       false, false},
      {"True needs no list", Rule(RuleType::kTrue, "Procedure", nullptr), items, arrays, false,
       true},
  };
  // Adds one case for each listed type with a null list. They must fail before the list is read,
  // whatever the record offers.
  for (RuleType type :
       {RuleType::kDataItemInList, RuleType::kNestedDataItemInList, RuleType::kSumListValues,
        RuleType::kSumDistinctValues, RuleType::kRelDataItemInList, RuleType::kAllDataItemInList,
        RuleType::kNextDataItemInList}) {
    // Threshold -1 would make the sums and chains hold on any list.
    cases.push_back(
        {"no list", Rule(type, "Procedure", nullptr, 1, 99, -1), items, arrays, false, false});
  }
  Check(cases);
}

// A missing rule set and an empty one are opposites: nullptr fails, while an empty set holds
// because no rule in it fails.
TEST_F(RuleEvaluatorTest, RuleSetsAreConjunctionsWithEarlyExit) {
  EpisodeRecord record = Record({}, {{"Procedure", {"A01", "Z941"}}});
  EXPECT_FALSE(evaluator_.evaluate(record, nullptr, false));
  const RuleSet empty;
  EXPECT_TRUE(evaluator_.evaluate(record, &empty, false));

  const RuleDef listed = Rule(RuleType::kDataItemInList, "Procedure", &kCodes);
  const RuleDef unlisted = Rule(RuleType::kDataItemInList, "Procedure", &kB);
  const RuleDef next = Rule(RuleType::kNextDataItemInList, "Procedure", &kZ941);
  const RuleSet both = {listed, Rule(RuleType::kTrue, "", nullptr)};
  EXPECT_TRUE(evaluator_.evaluate(record, &both, false));

  // The positional rule after a failing rule is never read, so it creates nothing.
  const RuleSet failsFirst = {unlisted, next};
  EXPECT_FALSE(evaluator_.evaluate(record, &failsFirst, false));
  // The absent item proves the early exit. Had the positional rule been evaluated, it would have
  // created GateTriggerField as an empty item.
  EXPECT_EQ(record.findItem("GateTriggerField"), nullptr);
}

// One record runs through all the steps, so the items build up and the order matters. The rule
// without exclusion creates nothing, with exclusion it creates DGVP. The positional rule creates
// GateTriggerField, finds it empty and stops before the position. Only after the field names
// Procedure is GateTriggerPos created, and its empty text reads as 0.
TEST_F(RuleEvaluatorTest, ReadingTriggerItemsAndDgvpCreatesThemEmpty) {
  EpisodeRecord record = Record({}, {{"Procedure", {"A01", "Z941"}}});
  RuleSet plain = {Rule(RuleType::kDataItemInList, "Procedure", &kCodes)};
  EXPECT_TRUE(evaluator_.evaluate(record, &plain, false));
  EXPECT_TRUE(record.items.empty());

  // An empty DGVP passes over nothing here, so A01 still counts.
  EXPECT_TRUE(evaluator_.evaluate(record, &plain, true));
  EXPECT_EQ(record.items, (ItemMap{{"DGVP", ""}}));

  RuleSet next = {Rule(RuleType::kNextDataItemInList, "Procedure", &kZ941)};
  EXPECT_FALSE(evaluator_.evaluate(record, &next, false));
  EXPECT_EQ(record.items, (ItemMap{{"DGVP", ""}, {"GateTriggerField", ""}}));

  record.items["GateTriggerField"] = "Procedure";
  EXPECT_TRUE(evaluator_.evaluate(record, &next, false));
  EXPECT_EQ(record.itemOrEmpty("GateTriggerPos"), "");
  // The empty value above does not by itself prove that the item exists; findItem returns a null
  // pointer for an absent one.
  EXPECT_NE(record.findItem("GateTriggerPos"), nullptr);
}

// The empty code counts as approach or site even before preparation, in line with the scans that
// pass over empty entries. Real codes need the lists, and the comparison respects case, so y751 is
// not found.
TEST_F(RuleEvaluatorTest, IsApproachOrSite) {
  const RuleEvaluator unprepared;
  struct {
    const char* code;
    bool prepared;
    bool unprepared;
  } cases[] = {{"", true, true},
               {"Y751", true, false},
               {"Z942", true, false},
               {"M1", false, false},
               {"y751", false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(evaluator_.isApproachOrSite(c.code), c.prepared) << c.code;
    EXPECT_EQ(unprepared.isApproachOrSite(c.code), c.unprepared) << c.code;
  }
}

TEST(RuleEvaluatorPrepareTest, NeedsBothListsAndForgetsEarlierOnes) {
  PlainTables noSite;
  noSite.lists = "Approach,Y751,0\n";
  PlainTables noApproach;
  noApproach.lists = "Site,Z941,0\n";
  RuleEvaluator evaluator;
  // With only the Site list, preparation must fail as well; the later call covers the opposite
  // gap.
  EXPECT_FALSE(evaluator.prepare(*LoadTables(noApproach)));
  ASSERT_TRUE(evaluator.prepare(ApproachAndSiteStore()));
  EXPECT_TRUE(evaluator.isApproachOrSite("Z941"));
  // A failed preparation keeps nothing of the earlier table set.
  auto partial = LoadTables(noSite);
  EXPECT_FALSE(evaluator.prepare(*partial));
  EXPECT_FALSE(evaluator.isApproachOrSite("Z941"));
  // Y751 is in the Approach list of the incomplete tables, so this also shows that half of a new
  // table set is not kept.
  EXPECT_FALSE(evaluator.isApproachOrSite("Y751"));
}

// Trigger groups built by hand: rule sets that hold or fail, and one that holds
// only when the dominant procedure is not passed over.
class MatchTriggerTest : public RuleEvaluatorTest {
 protected:
  // A True rule reads neither item nor list, so an empty name and a null list are enough.
  const RuleSet holds_{Rule(RuleType::kTrue, "", nullptr)};
  const RuleSet fails_{Rule(RuleType::kDataItemInList, "Procedure", &kB)};
  // In a record whose only procedure is A01 and whose DGVP is A01, this holds without the
  // exclusion and fails with it.
  const RuleSet listedBesidesDgvp_{Rule(RuleType::kDataItemInList, "Procedure", &kCodes)};
};

// A row is tried only if its group's gate holds, and a missing gate counts as failing, as a null
// rule set does in evaluate(). When all rows of a group fail, the search moves on to the next
// group. The first two and a half groups of decoys thus lead to AA06A, ahead of AA07A and AA08A,
// which would hold too.
TEST_F(MatchTriggerTest, FirstMatchInFileOrder) {
  const TriggerGroups groups = {
      {&holds_, {{"AA01A", "", &fails_}, {"AA02A", "", &fails_}}},  // gate holds, rows fail
      {&fails_, {{"AA03A", "", &holds_}}},                          // gate fails
      {nullptr, {{"AA04A", "", &holds_}}},                          // no gate
      {&holds_, {{"AA05A", "", &fails_}, {"AA06A", "", &holds_}, {"AA07A", "", &holds_}}},
      {&holds_, {{"AA08A", "", &holds_}}},
  };
  EpisodeRecord record = Record({}, {{"Procedure", {"A01"}}});
  TriggerMatch match;
  ASSERT_TRUE(evaluator_.matchTrigger(record, groups, match, false));
  // The match is compared by address: it points into the caller's groups, which therefore have to
  // outlive it.
  EXPECT_EQ(match.group, &groups[3]);
  EXPECT_EQ(match.row, &groups[3].rows[1]);
}

// A search works each sum out once; rows that differ only in threshold share
// it, rows whose sum differs in type, list, positions or item do not.
TEST_F(MatchTriggerTest, SumsAreSharedOnlyByTheSameSum) {
  const auto S = RuleType::kSumListValues;
  const auto D = RuleType::kSumDistinctValues;
  // Diagnosis A, A, B sums to 7 through kWeights; each row but the last fails
  // unless it is given that 7.
  const RuleSet above{Rule(S, "Diagnosis", &kWeights, 1, 99, 8)};
  // Sums to 5, as A counts once and B once.
  const RuleSet distinct{Rule(D, "Diagnosis", &kWeights, 1, 99, 7)};
  // Positions 2 and 3 hold A and B, which again sum to 5.
  const RuleSet otherPositions{Rule(S, "Diagnosis", &kWeights, 2, 3, 7)};
  // None of A, A, B is in kCodes, so the true sum is 0.
  const RuleSet otherList{Rule(S, "Diagnosis", &kCodes, 1, 99, 7)};
  // Scratch holds a single A, so the true sum is 2.
  const RuleSet otherItem{Rule(S, "Scratch", &kWeights, 1, 99, 7)};
  const RuleSet reached{Rule(S, "Diagnosis", &kWeights, 1, 99, 7)};
  // The row with Threshold 8 comes first so that the sum of 7 is already worked out when the
  // others are tried. A row wrongly handed that 7 would match early and its HRG would appear
  // instead of AA06A.
  const TriggerGroups groups = {{&holds_,
                                 {{"AA01A", "", &above},
                                  {"AA02A", "", &distinct},
                                  {"AA03A", "", &otherPositions},
                                  {"AA04A", "", &otherList},
                                  {"AA05A", "", &otherItem},
                                  {"AA06A", "", &reached}}}};
  EpisodeRecord record = Record({}, {{"Diagnosis", {"A", "A", "B"}}, {"Scratch", {"A"}}});
  TriggerMatch match;
  ASSERT_TRUE(evaluator_.matchTrigger(record, groups, match, false));
  EXPECT_EQ(match.row->hrg, "AA06A");
}

TEST_F(MatchTriggerTest, NothingMatchesClearsTheMatch) {
  const TriggerGroups groups = {{&holds_, {{"AA01A", "", &fails_}}},
                                {&fails_, {{"AA02A", "", &holds_}}}};
  EpisodeRecord record = Record({}, {{"Procedure", {"A01"}}});
  // The match is filled beforehand, since otherwise null pointers after the call would not show
  // that the search cleared it.
  TriggerMatch match{&groups[0], &groups[0].rows[0]};
  EXPECT_FALSE(evaluator_.matchTrigger(record, groups, match, false));
  EXPECT_EQ(match.group, nullptr);
  EXPECT_EQ(match.row, nullptr);
  EXPECT_FALSE(evaluator_.matchTrigger(record, TriggerGroups(), match, false));
}

// The same exclusion flag has to reach the gate in the first set and the row in the second. With
// it, A01 is passed over as DGVP, the first group fails and the second, which holds without
// conditions, is taken.
TEST_F(MatchTriggerTest, ExclusionReachesGatesAndRows) {
  const TriggerGroups gated = {{&listedBesidesDgvp_, {{"AA01A", "", &holds_}}},
                               {&holds_, {{"AA02A", "", &holds_}}}};
  const TriggerGroups rowed = {{&holds_, {{"AA03A", "", &listedBesidesDgvp_}}},
                               {&holds_, {{"AA04A", "", &holds_}}}};
  EpisodeRecord record = Record({{"DGVP", "A01"}}, {{"Procedure", {"A01"}}});
  TriggerMatch match;
  ASSERT_TRUE(evaluator_.matchTrigger(record, gated, match, false));
  EXPECT_EQ(match.row->hrg, "AA01A");
  ASSERT_TRUE(evaluator_.matchTrigger(record, gated, match, true));
  EXPECT_EQ(match.row->hrg, "AA02A");
  ASSERT_TRUE(evaluator_.matchTrigger(record, rowed, match, false));
  EXPECT_EQ(match.row->hrg, "AA03A");
  ASSERT_TRUE(evaluator_.matchTrigger(record, rowed, match, true));
  EXPECT_EQ(match.row->hrg, "AA04A");
}

// Rules as the loader files them: kinds and "Old" twins are filled in there.
TEST(LoadedRulesTest, EvaluateAsFiled) {
  PlainTables tables;
  // The shared lists are needed twice: RuleEvaluator cannot be prepared without Approach and Site,
  // and the second BOTH rule names Site as its list. Q1 and Q2 are worth 1 and 2 for the sum.
  tables.lists = std::string(test::kApproachAndSiteLists) + "L_Q,Q1,1\nL_Q,Q2,2\n";
  // Two lines with the name BOTH form one rule set, so both rules have to hold.
  tables.ruleDefs =
      "ALL,AllDataItemInList,Procedure,1,99,,L_Q\n"
      "NEXT,NextDataItemInList,Procedure,,,,L_Q\n"
      "SUM,SumListValues,Procedure,1,99,3,L_Q\n"
      "BOTH,AllDataItemInList,Procedure,1,99,,L_Q\n"
      "BOTH,RelDataItemInList,Procedure,,,,Site\n";
  auto data = LoadTables(tables);
  RuleEvaluator evaluator;
  ASSERT_TRUE(evaluator.prepare(*data));
  EpisodeRecord record =
      Record({{"GateTriggerField", "Procedure"}, {"GateTriggerPos", "0"}},
             {{"Procedure", {"M1", "", "Z941"}}, {"ProcedureOld", {"M1", "Q1", "Z941"}}});
  // Q1 is only in ProcedureOld, so ALL holds through the twin. The entry after the trigger is
  // empty, so NEXT fails, and SUM reaches 0 of 3. BOTH holds because the relative scan passes the
  // empty entry and finds Z941.
  EXPECT_TRUE(evaluator.evaluate(record, data->ruleSet("ALL"), false));
  EXPECT_FALSE(evaluator.evaluate(record, data->ruleSet("NEXT"), false));
  EXPECT_FALSE(evaluator.evaluate(record, data->ruleSet("SUM"), false));
  EXPECT_TRUE(evaluator.evaluate(record, data->ruleSet("BOTH"), false));
  // Now Q2 follows the trigger and the sum is 2 + 1 = 3, so NEXT and SUM hold. BOTH fails on its
  // relative rule: Q2 is no approach or site code and ends the scan at once.
  record.arrays["Procedure"] = {"M1", "Q2", "Q1"};
  EXPECT_TRUE(evaluator.evaluate(record, data->ruleSet("NEXT"), false));
  EXPECT_TRUE(evaluator.evaluate(record, data->ruleSet("SUM"), false));
  EXPECT_FALSE(evaluator.evaluate(record, data->ruleSet("BOTH"), false));
}

}  // namespace
}  // namespace talvik
