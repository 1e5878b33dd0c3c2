// DiagnosisHRGLogic and ProcedureHRGLogic: candidates from the primary
// diagnosis and the dominant procedure, the trigger items they write, the UZ
// errors of matched rows and preparation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rules/diagnosis_hrg_logic.h"
#include "rules/procedure_hrg_logic.h"
#include "rules/rule_evaluator.h"
#include "rules/rule_fixtures.h"
#include "support/table_fixture.h"

namespace talvik {
namespace {

using test::kApproachAndSiteLists;
using test::LoadTables;
using test::PlainTables;

// Diagnoses: K358 -> FF10A; D01..D04, D15 -> UZ01Z with that UZ code; D99 ->
// UZ01Z with "UZ99"; D50 -> FF50A with "UZ01"; J189 -> DZ11A for SEX 1, else
// DZ11B. Procedures (rank): P1 (5) -> HA01A; P2 (5) and PX (3) have no trigger;
// P4 (1); PNEG (-1); P3 (9) -> HA03A when listed besides the DGVP, else HA03B;
// P5 (7) -> UZ01Z/UZ05; P6 (8) -> HA06A/UZ06; P7 (8) -> UZ01Z/UZ07.
PlainTables HrgTables() {
  PlainTables t;
  t.lists = std::string(kApproachAndSiteLists) +
            "ProcHier,P1,5\nProcHier,P2,5\nProcHier,PX,3\nProcHier,P4,1\nProcHier,PNEG,-1\n"
            "ProcHier,P3,9\nProcHier,P5,7\nProcHier,P6,8\nProcHier,P7,8\n"
            "L_MALE,1,0\nL_P3,P3,0\n";
  // R_P3_AGAIN looks for P3 in the procedure list, where the dominant procedure is passed over
  // once. A list of one P3 therefore fails the rule, and a list of two satisfies it.
  t.ruleDefs =
      "TRUE,True,,,,,\n"
      "R_MALE,DataItemInList,SEX,1,1,,L_MALE\n"
      "R_P3_AGAIN,DataItemInList,Procedure,1,99,,L_P3\n";
  // For J189 and P3 the row with a real condition stands before the TRUE row, which serves as the
  // fallback: J189 gives DZ11A for SEX 1 and DZ11B for SEX 2. Keep that order when adding rows.
  t.triggers =
      "Core1,ICD,K358,TRUE,FF10A,,TRUE,\n"
      "Core1,ICD,D01,TRUE,UZ01Z,,TRUE,UZ01\n"
      "Core1,ICD,D02,TRUE,UZ01Z,,TRUE,UZ02\n"
      "Core1,ICD,D03,TRUE,UZ01Z,,TRUE,UZ03\n"
      "Core1,ICD,D04,TRUE,UZ01Z,,TRUE,UZ04\n"
      "Core1,ICD,D15,TRUE,UZ01Z,,TRUE,UZ15\n"
      "Core1,ICD,D99,TRUE,UZ01Z,,TRUE,UZ99\n"
      "Core1,ICD,D50,TRUE,FF50A,,TRUE,UZ01\n"
      "Core1,ICD,J189,R_MALE,DZ11A,,TRUE,\n"
      "Core1,ICD,J189,TRUE,DZ11B,,TRUE,\n"
      "Core1,OPCS,P1,TRUE,HA01A,,TRUE,\n"
      "Core1,OPCS,P3,R_P3_AGAIN,HA03A,,TRUE,\n"
      "Core1,OPCS,P3,TRUE,HA03B,,TRUE,\n"
      "Core1,OPCS,P5,TRUE,UZ01Z,,TRUE,UZ05\n"
      "Core1,OPCS,P6,TRUE,HA06A,,TRUE,UZ06\n"
      "Core1,OPCS,P7,TRUE,UZ01Z,,TRUE,UZ07\n";
  return t;
}

// Flattens each error to field|value|index|message code|section, in the order recorded, so that
// one comparison covers the whole list. The enums are written as numbers, so the expected strings
// also pin their numeric values: UZ03 on D03 gives "Diagnosis|D03|0|17|0".
std::vector<std::string> Errors(const EpisodeRecord& record) {
  std::vector<std::string> lines;
  for (const GroupingError& e : record.errors) {
    lines.push_back(e.field + "|" + e.value + "|" + e.index + "|" +
                    std::to_string(static_cast<int32_t>(e.messageCode)) + "|" +
                    std::to_string(static_cast<int32_t>(e.section)));
  }
  return lines;
}

class HRGLogicTest : public ::testing::Test {
 protected:
  // The tables are loaded once and shared read-only by the tests of the suite. release() hands
  // ownership to the raw static pointer, so TearDownTestSuite has to delete it.
  static void SetUpTestSuite() { data_ = LoadTables(HrgTables()).release(); }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  // GoogleTest builds a new fixture object for each test, so the evaluator and both steps start
  // unprepared every time. The evaluator comes first because the two steps are prepared with it.
  void SetUp() override {
    ASSERT_TRUE(evaluator_.prepare(*data_));
    ASSERT_TRUE(diagnosis_.prepare(evaluator_, *data_));
    ASSERT_TRUE(procedure_.prepare(evaluator_, *data_));
  }

  static const ReferenceData* data_;
  RuleEvaluator evaluator_;
  DiagnosisHRGLogic diagnosis_;
  ProcedureHRGLogic procedure_;
};

const ReferenceData* HRGLogicTest::data_ = nullptr;

TEST_F(HRGLogicTest, DiagnosisDrivenCandidates) {
  // Expected in every case below, even where no trigger row matches. The position stays "0"
  // because the primary diagnosis is the first of the list.
  const ItemMap trigger = {{"GateTriggerField", "Diagnosis"}, {"GateTriggerPos", "0"}};
  // Takes its map by value and adds the two trigger items to it; insert leaves a key that is
  // already there unchanged.
  auto with = [&](ItemMap extra) {
    extra.insert(trigger.begin(), trigger.end());
    return extra;
  };
  struct {
    const char* what;
    StringList diagnoses;
    ItemMap items;  // on the record before grouping
    // The complete item map after grouping, with the input items in it, so an item written by
    // mistake fails the case too.
    ItemMap expected;
    std::vector<std::string> errors;
  } cases[] = {
      {"a plain candidate", {"K358", "D01"}, {}, with({{"DiagHRG", "FF10A"}}), {}},
      {"UZ01",
       {"D01"},
       {},
       with({{"DiagHRG", "UZ01Z"}, {"HRG_ERROR", "UZ01"}}),
       {"Diagnosis|D01|0|4|0"}},
      {"UZ02",
       {"D02"},
       {},
       with({{"DiagHRG", "UZ01Z"}, {"HRG_ERROR", "UZ02"}}),
       {"Diagnosis|D02|0|5|0"}},
      {"UZ03",
       {"D03"},
       {},
       with({{"DiagHRG", "UZ01Z"}, {"HRG_ERROR", "UZ03"}}),
       {"Diagnosis|D03|0|17|0"}},
      {"UZ04",
       {"D04"},
       {},
       with({{"DiagHRG", "UZ01Z"}, {"HRG_ERROR", "UZ04"}}),
       {"Diagnosis|D04|0|18|0"}},
      {"UZ15",
       {"D15"},
       {},
       with({{"DiagHRG", "UZ01Z"}, {"HRG_ERROR", "UZ15"}}),
       {"Diagnosis|D15|0|19|0"}},
      {"a second code outside the table",
       {"D99"},
       {},
       with({{"DiagHRG", "UZ01Z"}, {"HRG_ERROR", "UZ99"}}),
       {}},
      {"a second code on a valid HRG", {"D50"}, {}, with({{"DiagHRG", "FF50A"}}), {}},
      {"rules decide the row",
       {"J189"},
       {{"SEX", "1"}},
       with({{"SEX", "1"}, {"DiagHRG", "DZ11A"}}),
       {}},
      {"later groups when rules fail",
       {"J189"},
       {{"SEX", "2"}},
       with({{"SEX", "2"}, {"DiagHRG", "DZ11B"}}),
       {}},
      {"an earlier candidate is kept",
       {"K358"},
       {{"DiagHRG", "AA00A"}},
       with({{"DiagHRG", "AA00A"}}),
       {}},
      {"the primary diagnosis has no trigger", {"R69X", "K358"}, {}, trigger, {}},
  };
  for (const auto& c : cases) {
    EpisodeRecord record;
    record.items = c.items;
    record.arrays["Diagnosis"] = c.diagnoses;
    // True even for {R69X, K358}, where the first code has no trigger and the second is not tried:
    // the result says that a primary diagnosis was there, not that a candidate was found.
    EXPECT_TRUE(diagnosis_.group(record)) << c.what;
    // HRG_ERROR goes with the UZ01Z group. D50 carries the second code UZ01 on the valid FF50A and
    // gets neither the item nor an error, while D99 gets the item "UZ99" but no error, having no
    // message code.
    EXPECT_EQ(record.items, c.expected) << c.what;
    EXPECT_EQ(Errors(record), c.errors) << c.what;
  }
}

TEST_F(HRGLogicTest, NoDiagnosisWritesNothing) {
  EpisodeRecord record;
  EXPECT_FALSE(diagnosis_.group(record));
  EXPECT_TRUE(record.items.empty());
  // The record began without a Diagnosis list, and grouping leaves an empty one behind. A lookup
  // that does not insert would fail here.
  EXPECT_EQ(record.arrays, (ArrayMap{{"Diagnosis", {}}}));
}

TEST_F(HRGLogicTest, ProcedureDrivenCandidates) {
  // Builds the items the procedure step writes once it has a dominant procedure. The position is
  // the index in the list as given, so empty entries and "|" count: P1 in {"", "|", "P4", "|", "",
  // "P1"} is at "5".
  auto written = [](const char* dgvp, const char* position, ItemMap more = {}) {
    more.insert({{"DGVP", dgvp}, {"GateTriggerPos", position}, {"GateTriggerField", "Procedure"}});
    return more;
  };
  struct {
    const char* what;
    StringList procedures;
    // False has two forms. With no dominant procedure nothing is written; with a dominant one that
    // has no trigger, DGVP and the trigger items are still written. In {P2, P1} both rank 5, P2
    // stays dominant as the earlier, and P1's HRG is not used instead.
    bool result;
    ItemMap expected;
    std::vector<std::string> errors;
  } cases[] = {
      {"the only ranked procedure",
       {"Q", "P1"},
       true,
       written("P1", "1", {{"ProcHRG", "HA01A"}}),
       {}},
      {"higher rank wins",
       {"P4", "P1", "PX"},
       true,
       written("P1", "1", {{"ProcHRG", "HA01A"}}),
       {}},
      {"equal ranks keep the earlier",
       {"P1", "P2"},
       true,
       written("P1", "0", {{"ProcHRG", "HA01A"}}),
       {}},
      {"equal ranks, the earlier has no trigger", {"P2", "P1"}, false, written("P2", "0"), {}},
      {"placeholders and separators count",
       {"", "|", "P4", "|", "", "P1"},
       true,
       written("P1", "5", {{"ProcHRG", "HA01A"}}),
       {}},
      {"the dominant procedure is passed over once",
       {"P3"},
       true,
       written("P3", "0", {{"ProcHRG", "HA03B"}}),
       {}},
      {"a second listed copy counts",
       {"P3", "P3"},
       true,
       written("P3", "0", {{"ProcHRG", "HA03A"}}),
       {}},
      {"UZ05", {"P5"}, true, written("P5", "0", {{"ProcHRG", "UZ01Z"}}), {"Procedure|P5|0|11|0"}},
      {"UZ06 on a valid HRG",
       {"X", "P6"},
       true,
       written("P6", "1", {{"ProcHRG", "HA06A"}}),
       {"Procedure|P6|1|12|0"}},
      {"another UZ code", {"P7"}, true, written("P7", "0", {{"ProcHRG", "UZ01Z"}}), {}},
      {"a rank of -1 is never chosen", {"PNEG"}, false, {}, {}},
      {"nothing ranked", {"Q", ""}, false, {}, {}},
      {"no procedures", {}, false, {}, {}},
  };
  for (const auto& c : cases) {
    EpisodeRecord record;
    record.arrays["Procedure"] = c.procedures;
    EXPECT_EQ(procedure_.group(record), c.result) << c.what;
    EXPECT_EQ(record.items, c.expected) << c.what;
    // Unlike the diagnosis step, this one records UZ05 and UZ06 only as errors, without an
    // HRG_ERROR item, and does so for P6 even though HA06A is a valid HRG. UZ07 on P7 leaves no
    // error. The index is the trigger position, 1 for P6 in {X, P6}.
    EXPECT_EQ(Errors(record), c.errors) << c.what;
  }
}

TEST_F(HRGLogicTest, RegroupingKeepsDiagHrgAndReplacesProcHrg) {
  EpisodeRecord record;
  record.arrays["Diagnosis"] = {"K358"};
  record.arrays["Procedure"] = {"P1"};
  ASSERT_TRUE(diagnosis_.group(record));
  ASSERT_TRUE(procedure_.group(record));
  // Only the lists change; the items and errors of the first round stay on the record for the
  // second.
  record.arrays["Diagnosis"] = {"D01"};
  record.arrays["Procedure"] = {"P6"};
  ASSERT_TRUE(diagnosis_.group(record));
  ASSERT_TRUE(procedure_.group(record));
  // D01 leads to UZ01Z, but the DiagHRG already on the record is not overwritten, whereas ProcHRG
  // is.
  EXPECT_EQ(record.itemOrEmpty("DiagHRG"), "FF10A");
  EXPECT_EQ(record.itemOrEmpty("ProcHRG"), "HA06A");
  // The error follows the row matched now, not the candidate that was kept, so UZ01 stands beside
  // FF10A.
  EXPECT_EQ(record.itemOrEmpty("HRG_ERROR"), "UZ01");
  // One error from D01 and one from P6; K358 and P1 added none in the first round.
  EXPECT_EQ(record.errors.size(), 2u);
}

TEST(HRGLogicPrepareTest, MissingTablesLeaveTheStepsUnprepared) {
  auto full = LoadTables(HrgTables());
  PlainTables noIcd = HrgTables();
  // No ICD row is left, which is what the diagnosis step needs.
  noIcd.triggers = "Core1,OPCS,P1,TRUE,HA01A,,TRUE,\n";
  PlainTables noOpcs = HrgTables();
  // There is still an OPCS row, but under Core2; the procedure step counts its table as missing
  // all the same.
  noOpcs.triggers = "Core1,ICD,K358,TRUE,FF10A,,TRUE,\nCore2,OPCS,P1,TRUE,HA01A,,TRUE,\n";
  PlainTables noHier = HrgTables();
  // Drops the ProcHier ranks but keeps L_MALE and L_P3, which the rule definitions name.
  noHier.lists = std::string(kApproachAndSiteLists) + "L_MALE,1,0\nL_P3,P3,0\n";
  auto withoutIcd = LoadTables(noIcd);
  auto withoutOpcs = LoadTables(noOpcs);
  auto withoutHier = LoadTables(noHier);

  RuleEvaluator evaluator;
  ASSERT_TRUE(evaluator.prepare(*full));
  DiagnosisHRGLogic diagnosis;
  ProcedureHRGLogic procedure;
  EpisodeRecord record;
  record.arrays["Diagnosis"] = {"K358"};
  record.arrays["Procedure"] = {"P1"};
  EXPECT_FALSE(diagnosis.group(record));
  EXPECT_FALSE(procedure.group(record));

  ASSERT_TRUE(diagnosis.prepare(evaluator, *full));
  EXPECT_FALSE(diagnosis.prepare(evaluator, *withoutIcd));
  // The diagnosis step does not need the OPCS rows. This success also puts it back in a prepared
  // state, so the failure that follows has something to undo.
  EXPECT_TRUE(diagnosis.prepare(evaluator, *withoutOpcs));
  EXPECT_FALSE(diagnosis.prepare(evaluator, *withoutIcd));
  // A failed prepare discards the earlier tables. If they were kept, K358 would still be grouped
  // to FF10A here.
  EXPECT_FALSE(diagnosis.group(record));

  ASSERT_TRUE(procedure.prepare(evaluator, *full));
  EXPECT_FALSE(procedure.prepare(evaluator, *withoutOpcs));
  EXPECT_FALSE(procedure.group(record));
  // Prepared again so that the next refusal comes from the missing ranks and is not left over from
  // the failure before.
  ASSERT_TRUE(procedure.prepare(evaluator, *full));
  EXPECT_FALSE(procedure.prepare(evaluator, *withoutHier));
  EXPECT_FALSE(procedure.group(record));
  // The same record went through all the refused calls, and none of them left a trace on it.
  EXPECT_TRUE(record.items.empty());
  EXPECT_TRUE(record.errors.empty());
}

}  // namespace
}  // namespace talvik
