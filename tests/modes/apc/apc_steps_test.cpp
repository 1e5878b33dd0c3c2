// The APC grouping steps on their own: unbundled and palliative care HRGs,
// trauma, burns, global exceptions, programme budgeting, "BP", and how each
// behaves unprepared.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "modes/apc/apc_grouper.h"
#include "modes/apc/bp_logic.h"
#include "modes/apc/burns_logic.h"
#include "modes/apc/global_exception_logic.h"
#include "modes/apc/pbc_logic.h"
#include "modes/apc/spc_logic.h"
#include "modes/apc/spell_hierarchy_logic.h"
#include "modes/apc/trauma_logic.h"
#include "modes/apc/unbundled_logic.h"

namespace talvik::test {
namespace {

// Calls each step directly on a hand-made record, so a result cannot come from a neighbouring
// step. The tables are loaded once for the suite, while the evaluator and the deleter are new for
// each test. Both have to be prepared before a step is, because the steps take them as arguments
// of their own prepare.
class APCStepsTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so no step is prepared on an
  // evaluator or deleter that is not ready.
  void SetUp() override {
    ASSERT_TRUE(evaluator_.prepare(data()));
    ASSERT_TRUE(deleter_.prepare(data()));
  }
  // The loader returns a unique_ptr. The static raw pointer takes over ownership, and the suite's
  // tear-down deletes the tables.
  static void SetUpTestSuite() { data_ = LoadTables(ApcTables()).release(); }
  static void TearDownTestSuite() { delete data_; }
  static const ReferenceData& data() { return *data_; }

  // Members of the fixture, so they outlive the step objects that the test bodies create and
  // prepare with them.
  RuleEvaluator evaluator_;
  CodeDeleteLogic deleter_;

 private:
  static ReferenceData* data_;
};

ReferenceData* APCStepsTest::data_ = nullptr;

// `result` is what group() returns, and `proceduresAfter` is the procedure list once the consumed
// codes have been blanked.
struct UnbundledCase {
  const char* name;
  StringList procedures;
  ItemMap items;
  StringList unbundled;  // empty: no "UnbundledHRG" at all
  StringList proceduresAfter;
  bool result;
  std::vector<std::string> errors;
};

// A consumed code is blanked in place, so positions do not move. X723, Y752, Z941 and X891 leave
// four blanks: X723 takes its approach and site codes with it, and X891 gives XD01Z. The treatment
// function adds its HRG once, before X723 if G451 comes first and after it if X723 does. An error
// row gives UZ01Z and a false result, but only the first-list row also reports a finding, with the
// zero-based position 1 of X719.
TEST_F(APCStepsTest, UnbundledHrgsConsumeTheProceduresThatTriggerThem) {
  const ItemMap physiotherapy = {{"TRETSPEF", "650"}};
  const UnbundledCase cases[] = {
      {"a first-list procedure", {"X723"}, {}, {"SB14Z"}, {""}, true, {}},
      {"the first list wins over the second", {"X654"}, {}, {"SB99Z"}, {""}, true, {}},
      {"approach and site codes go with their procedure",
       {"X723", "Y752", "Z941", "X891"},
       {},
       {"SB14Z", "XD01Z"},
       {"", "", "", ""},
       true,
       {}},
      {"every family",
       {"U531", "X891", "X671", "X403"},
       {},
       {"VC20Z", "XD01Z", "SC40Z", "LD01A"},
       {"", "", "", ""},
       true,
       {}},
      {"rehabilitation with its days",
       {"U501"},
       {{"REHABILITATIONDAYS", "5"}},
       {"VC40Z*5"},
       {""},
       true,
       {}},
      {"rehabilitation with no days",
       {"U501"},
       {{"REHABILITATIONDAYS", "0"}},
       {"VC40Z*1"},
       {""},
       true,
       {}},
      {"rehabilitation with blank days",
       {"U501"},
       {{"REHABILITATIONDAYS", ""}},
       {"VC40Z*1"},
       {""},
       true,
       {}},
      {"rehabilitation without the item", {"U501"}, {}, {"VC40Z*1"}, {""}, true, {}},
      {"the treatment function while the first procedure is current",
       {"G451", "X723"},
       physiotherapy,
       {"VC30Z", "SB14Z"},
       {"G451", ""},
       true,
       {}},
      {"the treatment function after a first-list match",
       {"X723", "G451"},
       physiotherapy,
       {"SB14Z", "VC30Z"},
       {"", "G451"},
       true,
       {}},
      {"the treatment function without procedures", {}, physiotherapy, {"VC30Z"}, {}, true, {}},
      {"the treatment function with only blanks",
       {"", ""},
       physiotherapy,
       {"VC30Z"},
       {"", ""},
       true,
       {}},
      {"an error row of the first list",
       {"G451", "X719"},
       {},
       {"UZ01Z"},
       {"G451", ""},
       false,
       {"Procedure:11:X719:1:0"}},
      {"an error row of the second list", {"X729"}, {}, {"UZ01Z"}, {""}, false, {}},
      {"an error row of the treatment function",
       {},
       {{"TRETSPEF", "960"}},
       {"UZ01Z"},
       {},
       false,
       {}},
      {"nothing unbundled", {"G451"}, {}, {}, {"G451"}, true, {}},
  };
  // One prepared step serves all the cases and each case has a new record, so nothing may carry
  // over from one call to the next.
  UnbundledLogic logic;
  ASSERT_TRUE(logic.prepare(deleter_, evaluator_, data()));
  for (const UnbundledCase& c : cases) {
    SCOPED_TRACE(c.name);
    EpisodeRecord record;
    record.items = c.items;
    record.arrays["Procedure"] = c.procedures;
    EXPECT_EQ(logic.group(record), c.result);
    const StringList* unbundled = record.findArray("UnbundledHRG");
    // An absent list reads as empty here, and the next check then makes sure that it really is
    // absent and not just empty.
    EXPECT_EQ(unbundled ? *unbundled : StringList{}, c.unbundled);
    EXPECT_EQ(unbundled != nullptr, !c.unbundled.empty());
    EXPECT_EQ(record.arrays.at("Procedure"), c.proceduresAfter);
    EXPECT_EQ(Describe(record.errors), c.errors);
  }
}

// The combined code is found in "Procedure" but is not among the codes as received, so it is
// appended to "ProcedureOld" when it triggers. U211 and Y981 stay in front of it, in their order.
TEST_F(APCStepsTest, ATriggeringCombinedCodeIsKeptWithTheProceduresAsReceived) {
  UnbundledLogic logic;
  ASSERT_TRUE(logic.prepare(deleter_, evaluator_, data()));
  EpisodeRecord record;
  record.arrays["Procedure"] = {"U211+Y981", ""};
  record.arrays["ProcedureOld"] = {"U211", "Y981"};
  EXPECT_TRUE(logic.group(record));
  EXPECT_EQ(record.arrays.at("UnbundledHRG"), StringList{"RD01A"});
  EXPECT_EQ(record.arrays.at("ProcedureOld"), (StringList{"U211", "Y981", "U211+Y981"}));
}

// Leaving the treatment rows out is allowed: the step prepares, and function 650 simply gives
// nothing. Rows that are there but test another item make the preparation fail.
TEST_F(APCStepsTest, TheTreatmentHierarchyIsOptional) {
  // The lambda is called on the spot, so the changed copy of the tables exists only while it is
  // being loaded.
  auto without = LoadTables([] {
    PlainTables t = ApcTables();
    t.triggers = WithoutLines(t.triggers, "UNPCC,");
    return t;
  }());
  UnbundledLogic logic;
  ASSERT_TRUE(logic.prepare(deleter_, evaluator_, *without));
  EpisodeRecord record;
  // The record has no "Procedure" list at all, and the step still has to succeed on it.
  record.items["TRETSPEF"] = "650";
  EXPECT_TRUE(logic.group(record));
  EXPECT_EQ(record.findArray("UnbundledHRG"), nullptr);

  auto wrongItem = LoadTables([] {
    PlainTables t = ApcTables();
    t.triggers = WithoutLines(t.triggers, "UNPCC,") + "UNPCC,MAINSPEF,650,TRUE,VC30Z,,TRUE,\n";
    return t;
  }());
  // This step was prepared successfully above. The failed preparation has to undo that, so group()
  // refuses to run instead of working on the earlier tables.
  EXPECT_FALSE(logic.prepare(deleter_, evaluator_, *wrongItem));
  EXPECT_FALSE(logic.group(record));
}

// A null `days` leaves the item out, which is a different case from a blank one.
struct PalliativeCase {
  const char* name;
  const char* treatment;
  const char* days;  // null: no "SPCDAYS"
  StringList unbundled;
};

// Function 315 always gives the HRG, and blank or zero days count as 1. Other functions need days
// above zero. Function 316 has a row without an HRG, which stops the search, so its 7 days give
// nothing.
TEST_F(APCStepsTest, PalliativeCareFromTheTreatmentFunctionOrTheDays) {
  const PalliativeCase cases[] = {
      {"palliative medicine with days", "315", "7", {"SD05A*7"}},
      {"palliative medicine with blank days", "315", "", {"SD05A*1"}},
      {"palliative medicine with no days", "315", "0", {"SD05A*1"}},
      {"a row without an HRG ends the search", "316", "7", {}},
      {"another treatment function with days", "100", "7", {"SD05A*7"}},
      {"another treatment function with no days", "100", "0", {}},
      {"another treatment function without the item", "100", nullptr, {}},
  };
  SPCLogic logic;
  ASSERT_TRUE(logic.prepare(deleter_, evaluator_, data()));
  for (const PalliativeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EpisodeRecord record;
    // The episode duration of 9 differs from the palliative days, so a multiplier taken from the
    // wrong item would show.
    record.items = {{"EpiDur", "9"}, {"TRETSPEF", c.treatment}};
    if (c.days != nullptr) record.items["SPCDAYS"] = c.days;
    APCProcessor::prepareEpisodeDurations(record);  // the days rule reads "EpiDurArray"
    EXPECT_TRUE(logic.group(record));
    const StringList* unbundled = record.findArray("UnbundledHRG");
    EXPECT_EQ(unbundled ? *unbundled : StringList{}, c.unbundled);
  }
}

// `field` and `position` are the expected gate items, which name the code that decided the result.
// A null `dominant` means that no procedure was ranked.
struct TraumaCase {
  const char* name;
  StringList diagnoses;
  StringList procedures;
  const char* hrg;  // null: no "TraumaHRG"
  const char* dominant;
  const char* field;
  const char* position;
};

// S720 with S062 gives VA02Z, and the best-ranked procedure may refine it. W191 and W461 rank
// equally, so the first of them wins: VA13Z when W191 leads, VA15Z when W461 does. G451 is ranked
// lower and has no row, so the HRG stays VA02Z although the gate items name the procedure. A
// single injury gives no trauma HRG, even with W461.
TEST_F(APCStepsTest, TraumaFromThePrimaryDiagnosisRefinedByTheDominantProcedure) {
  const TraumaCase cases[] = {
      {"equal ranks keep the earlier procedure",
       {"S720", "S062"},
       {"W191", "W461"},
       "VA13Z",
       "W191",
       "Procedure",
       "0"},
      {"the higher rank wins",
       {"S720", "S062"},
       {"G451", "W461", "W191"},
       "VA15Z",
       "W461",
       "Procedure",
       "1"},
      {"a ranked procedure without its own row",
       {"S720", "S062"},
       {"G451"},
       "VA02Z",
       "G451",
       "Procedure",
       "0"},
      {"no ranked procedure", {"S720", "S062"}, {"K634"}, "VA02Z", nullptr, "Diagnosis", "0"},
      {"a single injury", {"S720"}, {"W461"}, nullptr, nullptr, "Diagnosis", "0"},
      {"no trauma row", {"K358", "S062"}, {"W461"}, nullptr, nullptr, "Diagnosis", "0"},
  };
  TraumaLogic logic;
  ASSERT_TRUE(logic.prepare(evaluator_, data()));
  for (const TraumaCase& c : cases) {
    SCOPED_TRACE(c.name);
    EpisodeRecord record;
    record.arrays["Diagnosis"] = c.diagnoses;
    record.arrays["Procedure"] = c.procedures;
    EXPECT_TRUE(logic.group(record));
    EXPECT_EQ(record.findItem("TraumaHRG") != nullptr, c.hrg != nullptr);
    EXPECT_EQ(record.itemOrEmpty("TraumaHRG"), c.hrg ? c.hrg : "");
    EXPECT_EQ(record.itemOrEmpty("DomTraumaProcedure"), c.dominant ? c.dominant : "");
    // The gate items are expected even where no trauma HRG was found, and then they point at the
    // first diagnosis.
    EXPECT_EQ(record.itemOrEmpty("GateTriggerField"), c.field);
    EXPECT_EQ(record.itemOrEmpty("GateTriggerPos"), c.position);
  }
  // A record without diagnoses makes the step return false, while an ordinary diagnosis that
  // matches no trauma row returns true.
  EpisodeRecord empty;
  EXPECT_FALSE(logic.group(empty));
}

// Shared by the burns and the global exception tests; a null `hrg` means that the step must not
// add its item.
struct ChapterStepCase {
  const char* name;
  StringList diagnoses;
  const char* hrg;  // null: no candidate item
  std::vector<std::string> errors;
};

// T212 needs the surface area code T311 beside it. Alone it ends in UZ01Z with finding 19, and so
// does T300, which names no region, even with T311. T311 beside K358 is no burn at all and leaves
// the record without the item. The step returns true in all four cases, so the caller has to read
// the item and the findings.
TEST_F(APCStepsTest, BurnsDecideByTheirOwnRulesAndReportUnspecifiedBurns) {
  const ChapterStepCase cases[] = {
      {"a burn with its surface area, refined", {"T212", "T311"}, "JB03A", {}},
      {"a burn of no body region", {"T300", "T311"}, "UZ01Z", {"Diagnosis:19:::0"}},
      {"a burn without a surface area", {"T212"}, "UZ01Z", {"Diagnosis:19:::0"}},
      {"no burn", {"K358", "T311"}, nullptr, {}},
  };
  BurnsLogic logic;
  ASSERT_TRUE(logic.prepare(evaluator_, data()));
  for (const ChapterStepCase& c : cases) {
    SCOPED_TRACE(c.name);
    EpisodeRecord record;
    record.arrays["Diagnosis"] = c.diagnoses;
    EXPECT_TRUE(logic.group(record));
    EXPECT_EQ(record.findItem("BurnHRG") != nullptr, c.hrg != nullptr);
    EXPECT_EQ(record.itemOrEmpty("BurnHRG"), c.hrg ? c.hrg : "");
    EXPECT_EQ(Describe(record.errors), c.errors);
  }
}

// Both exceptions set the item and return true. Only the one that leads to UZ01Z also adds a
// finding, and its text is compared word for word.
TEST_F(APCStepsTest, GlobalExceptionsReportTheErrorChapter) {
  const ChapterStepCase cases[] = {
      {"an exception", {"F200"}, "WD11Z", {}},
      {"an error-chapter exception",
       {"W19X"},
       "UZ01Z",
       {"EPISODE:1:Global exception grouped to chaper U::0"}},
      {"no exception", {"K358"}, nullptr, {}},
  };
  GlobalExceptionLogic logic;
  ASSERT_TRUE(logic.prepare(evaluator_, data()));
  for (const ChapterStepCase& c : cases) {
    SCOPED_TRACE(c.name);
    EpisodeRecord record;
    record.arrays["Diagnosis"] = c.diagnoses;
    EXPECT_TRUE(logic.group(record));
    EXPECT_EQ(record.findItem("ExceptHRG") != nullptr, c.hrg != nullptr);
    EXPECT_EQ(record.itemOrEmpty("ExceptHRG"), c.hrg ? c.hrg : "");
    EXPECT_EQ(Describe(record.errors), c.errors);
  }
}

// Returning true says only that the step ran. HT14Z has a marker, FF42B has none and gets no "BP"
// list, and neither case is a failure.
TEST_F(APCStepsTest, BpMarksTheHrgsThatHaveOne) {
  BPLogic logic;
  ASSERT_TRUE(logic.prepare(evaluator_, data()));
  EpisodeRecord hip;
  hip.items["HRG"] = "HT14Z";
  EXPECT_TRUE(logic.group(hip));
  EXPECT_EQ(hip.arrays.at("BP"), StringList{"BP_HIP"});
  EXPECT_EQ(hip.itemOrEmpty("GateTriggerField"), "HRG7");

  EpisodeRecord unmarked;
  unmarked.items["HRG"] = "FF42B";
  EXPECT_TRUE(logic.group(unmarked));
  EXPECT_EQ(unmarked.findArray("BP"), nullptr);

  // Without an HRG there is nothing to look up, so the step succeeds without leaving a gate item
  // behind.
  EpisodeRecord none;
  EXPECT_TRUE(logic.group(none));
  EXPECT_EQ(none.itemOrEmpty("HRG"), "");
  EXPECT_EQ(none.findItem("GateTriggerField"), nullptr);
}

// The default PBC02U1 is written both when no row matches, with a true result, and when there is
// no diagnosis, with a false one. Only the return value tells the two apart. A category that is
// already there is kept, even though K358 would give PBC13X.
TEST_F(APCStepsTest, ProgrammeBudgetingCategoryOrTheDefault) {
  PBCLogic logic;
  ASSERT_TRUE(logic.prepare(evaluator_, data()));
  const struct {
    const char* name;
    // Lets the episode call, the spell call and an unprepared step run through the same loop.
    std::function<bool(EpisodeRecord&)> group;
    ItemMap items;
    StringList diagnoses;
    bool result;
    const char* pbc;
  } cases[] = {
      {"episode", [&](EpisodeRecord& r) { return logic.group(r); }, {}, {"K358"}, true, "PBC13X"},
      {"episode without a category",
       [&](EpisodeRecord& r) { return logic.group(r); },
       {},
       {"E110"},
       true,
       "PBC02U1"},
      {"episode without a diagnosis",
       [&](EpisodeRecord& r) { return logic.group(r); },
       {},
       {},
       false,
       "PBC02U1"},
      {"a category already there",
       [&](EpisodeRecord& r) { return logic.group(r); },
       {{"PBC", "PBC99X"}},
       {"K358"},
       true,
       "PBC99X"},
      {"spell",
       [&](EpisodeRecord& r) { return logic.groupSpell(r); },
       {{"PDiag", "I219"}},
       {"K358"},
       true,
       "PBC10A"},
      {"spell without a primary diagnosis",
       [&](EpisodeRecord& r) { return logic.groupSpell(r); },
       {},
       {"K358"},
       false,
       "PBC02U1"},
      {"unprepared",
       [](EpisodeRecord& r) { return PBCLogic().group(r); },
       {},
       {"K358"},
       false,
       "PBC02U1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EpisodeRecord record;
    record.items = c.items;
    // In the first spell case this list holds K358 while "PDiag" holds I219. The expected PBC10A
    // shows that groupSpell() reads the item, not the list.
    record.arrays["Diagnosis"] = c.diagnoses;
    EXPECT_EQ(c.group(record), c.result);
    EXPECT_EQ(record.itemOrEmpty("PBC"), c.pbc);
  }
}

// Programme budgeting is not among these steps, because it writes its default category even when
// unprepared.
TEST_F(APCStepsTest, UnpreparedStepsLeaveTheRecordAlone) {
  const struct {
    const char* name;
    std::function<bool(EpisodeRecord&)> group;
  } steps[] = {
      {"unbundled", [](EpisodeRecord& r) { return UnbundledLogic().group(r); }},
      {"palliative care", [](EpisodeRecord& r) { return SPCLogic().group(r); }},
      {"trauma", [](EpisodeRecord& r) { return TraumaLogic().group(r); }},
      {"burns", [](EpisodeRecord& r) { return BurnsLogic().group(r); }},
      {"global exception", [](EpisodeRecord& r) { return GlobalExceptionLogic().group(r); }},
      {"BP", [](EpisodeRecord& r) { return BPLogic().group(r); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // The record holds codes that trigger several of these steps once they are prepared: two
    // injuries, X723 and, on the next line, an HRG with a marker. An untouched record is therefore
    // not just a record without a match.
    EpisodeRecord record = ApcEpisode("01", {"S720", "S062"}, {"X723", "W461"});
    record.items["HRG"] = "HT14Z";
    // Copies taken before the call, so that an added item or list is noticed as well as a changed
    // one.
    const ItemMap items = record.items;
    const ArrayMap arrays = record.arrays;
    EXPECT_FALSE(step.group(record));
    EXPECT_EQ(record.items, items);
    EXPECT_EQ(record.arrays, arrays);
    EXPECT_TRUE(record.errors.empty());
  }
  // Tested apart from the loop because this step takes a whole spell instead of an episode.
  SpellRecord spell;
  spell.episodes.push_back(ApcEpisode("01", {"K358"}));
  EXPECT_FALSE(SpellHierarchyLogic().group(spell));
  EXPECT_TRUE(spell.items.empty());
}

// The evaluator and the deleter were prepared on the complete tables, so each refusal comes from
// the step's own missing rows. These tables hold no more than one approach code, one site code and
// the rule that is always true.
TEST_F(APCStepsTest, StepsDoNotPrepareWithoutTheirTables) {
  PlainTables bare;
  bare.lists = "Approach,Y752,0\nSite,Z941,0\n";
  bare.ruleDefs = "TRUE,True,,,,,\n";
  auto empty = LoadTables(bare);
  EXPECT_FALSE(UnbundledLogic().prepare(deleter_, evaluator_, *empty));
  EXPECT_FALSE(SPCLogic().prepare(deleter_, evaluator_, *empty));
  EXPECT_FALSE(TraumaLogic().prepare(evaluator_, *empty));
  EXPECT_FALSE(BurnsLogic().prepare(evaluator_, *empty));
  EXPECT_FALSE(GlobalExceptionLogic().prepare(evaluator_, *empty));
  EXPECT_FALSE(BPLogic().prepare(evaluator_, *empty));
  EXPECT_FALSE(PBCLogic().prepare(evaluator_, *empty));
  EXPECT_FALSE(SpellHierarchyLogic().prepare(*empty));
}

// The step is prepared here, so the false result comes from the missing episodes. The finding it
// leaves on the spell is the second of the two that a full run reports for an empty spell.
TEST_F(APCStepsTest, AZeroEpisodeSpellHasNoDominantEpisode) {
  SpellHierarchyLogic logic;
  ASSERT_TRUE(logic.prepare(data()));
  SpellRecord spell;
  EXPECT_FALSE(logic.group(spell));
  EXPECT_EQ(Describe(spell.errors), std::vector<std::string>{"SPELL:1:Zero episode spell::0"});
}

}  // namespace
}  // namespace talvik::test
