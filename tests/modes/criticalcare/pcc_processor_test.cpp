// Paediatric critical care grouped with the demonstration tables: the code
// normalisation, "DISMETH" rewriting, the two-stage HRG, the seven-episode
// limit of code "13", the 90-episode runs of "52" and "53" and what resets
// them, the spell flag and what a repeated or failed preparation leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "modes/criticalcare/ncc_pcc_demo.h"
#include "plugin/processor.h"
#include "support/table_fixture.h"

namespace talvik {
namespace {

using test::Errors;
using test::Item;
using test::Override;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A day of paediatric intensive care that every list accepts, discharged later.
const std::vector<Override> kBase = {
    {"CCDate", "20210401"}, {"DISDATE", "20210410"}, {"PCC_CCUF", "01"}, {"DISMETH", "1"}};

// Unlike its neonatal counterpart this has no default codes, so every caller states them.
// std::nullopt again means an episode without "CCAC", not one with an empty list.
EpisodeRecord Episode(const std::vector<Override>& overrides, std::optional<StringList> codes) {
  return test::Episode(kBase, overrides, std::move(codes));
}

// Takes the episodes by value so that callers can move long runs in. Grouping changes the records
// in place and the tests read them back by index, so episode n of the result is episode n of the
// input.
std::unique_ptr<SpellRecord> Spell(std::vector<EpisodeRecord> episodes) {
  auto spell = std::make_unique<SpellRecord>();
  spell->episodes = std::move(episodes);
  test::GroupSpell("PCC", *spell);
  return spell;
}

// The vector is filled with push_back because an initializer list would copy the record. The spell
// returned by Spell is a temporary that lives until the end of the return expression, long enough
// for its first episode to be moved out.
EpisodeRecord GroupOne(EpisodeRecord episode) {
  std::vector<EpisodeRecord> episodes;
  episodes.push_back(std::move(episode));
  return std::move(Spell(std::move(episodes))->episodes.front());
}

// Shared by all parameterised fixtures below through inheritance. The PCCPreparationTest cases do
// without it because they prepare and then deliberately break a processor of their own.
class PCCTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ExpectPrepared("PCC"); }
};

// One episode: normalisation, the dominant code and both stages of the HRG.
struct EpisodeCase {
  const char* what;
  std::vector<Override> overrides;
  std::optional<StringList> codes;
  // An empty list here and in procedures means that the array is not put on the episode. A list
  // holding one empty code is a different input and is sent as it stands.
  StringList diagnoses;
  StringList procedures;
  // The list after normalisation, where an empty code keeps its place and a derived "99" goes to
  // the end.
  StringList expectedCodes;
  std::optional<std::string> dominant;
  // The result after both stages. Where the second stage has no matching row it is simply the HRG
  // of the first, such as XB03Z for code "55" with diagnosis J219.
  std::optional<std::string> hrg;
  // The defaults of the last two members let a case that expects no errors end after its HRG. A
  // case that expects only an HRG_ERROR still has to write an empty list here first.
  std::vector<std::string> errors = {};
  std::optional<std::string> hrgError = std::nullopt;
};

void PrintTo(const EpisodeCase& c, std::ostream* os) { *os << c.what; }

class PCCEpisodeTest : public PCCTest, public ::testing::WithParamInterface<EpisodeCase> {};

TEST_P(PCCEpisodeTest, GroupsTheEpisode) {
  const EpisodeCase& c = GetParam();
  // Kept non-const because the diagnoses and procedures are added to it before it is moved into
  // the grouping.
  EpisodeRecord input = Episode(c.overrides, c.codes);
  if (!c.diagnoses.empty()) input.arrays["Diagnosis"] = c.diagnoses;
  if (!c.procedures.empty()) input.arrays["Procedure"] = c.procedures;
  const EpisodeRecord episode = GroupOne(std::move(input));
  EXPECT_THAT(episode.arrays.at("CCAC"), ElementsAreArray(c.expectedCodes)) << c.what;
  EXPECT_EQ(Item(episode, "DomCC"), c.dominant) << c.what;
  // In this mode the trigger field is "Procedure" whenever there is a dominant code, even for a
  // case refined by a diagnosis or by the unit. The neonatal mode writes "CCAC" instead.
  EXPECT_EQ(Item(episode, "GateTriggerField"),
            c.dominant ? std::optional<std::string>("Procedure") : std::nullopt)
      << c.what;
  EXPECT_EQ(Item(episode, "HRG"), c.hrg) << c.what;
  EXPECT_THAT(Errors(episode), ElementsAreArray(c.errors)) << c.what;
  EXPECT_EQ(Item(episode, "HRG_ERROR"), c.hrgError) << c.what;
  EXPECT_EQ(episode.success, c.errors.empty()) << c.what;
  // Expected absent for failed episodes too, which is a difference from the neonatal mode, where a
  // failure sets "U".
  EXPECT_EQ(Item(episode, "GroupingMethodFlag"), std::nullopt) << c.what;
}

// The first stage goes by the dominant code, the second may refine its HRG: XB02Z becomes XB02A
// through procedure E422 even though X292 stands before it, XB03Z becomes XB03A through Q213, and
// XB06Z becomes XB06A on unit "05". Rank 0 is not enough to dominate here, so "99" leaves the
// episode successful without an HRG. A UZ21 row is also treated differently from the neonatal
// mode: UZ21Z stays as the HRG and no error is raised.
INSTANTIATE_TEST_SUITE_P(
    Hrgs, PCCEpisodeTest,
    ::testing::Values(
        EpisodeCase{"first stage only", {}, StringList{"54"}, {}, {}, {"54"}, "54", "XB02Z"},
        EpisodeCase{"refined by a procedure, upper-cased first",
                    {},
                    StringList{"54"},
                    {},
                    {"x292", "e422"},
                    {"54"},
                    "54",
                    "XB02A"},
        EpisodeCase{
            "refined by a diagnosis", {}, StringList{"55"}, {"q213"}, {}, {"55"}, "55", "XB03A"},
        EpisodeCase{
            "no refining row matches", {}, StringList{"55"}, {"J219"}, {}, {"55"}, "55", "XB03Z"},
        EpisodeCase{
            "no refinement for the HRG", {}, StringList{"51"}, {}, {}, {"51"}, "51", "XB01Z"},
        EpisodeCase{"refined by the unit",
                    {{"PCC_CCUF", "05"}},
                    StringList{"52"},
                    {},
                    {},
                    {"52"},
                    "52",
                    "XB06A"},
        EpisodeCase{"the higher rank wins",
                    {},
                    StringList{"57", "56"},
                    {},
                    {},
                    {"57", "56"},
                    "56",
                    "XB04Z"},
        EpisodeCase{"a tie keeps the first",
                    {},
                    StringList{"53", "52"},
                    {},
                    {},
                    {"53", "52"},
                    "53",
                    "XB06Z"},
        EpisodeCase{"rank 0 is never dominant",
                    {},
                    StringList{"99"},
                    {},
                    {},
                    {"99"},
                    std::nullopt,
                    std::nullopt},
        EpisodeCase{"no codes: 99, not dominant",
                    {},
                    StringList{},
                    {},
                    {},
                    {"99"},
                    std::nullopt,
                    std::nullopt},
        EpisodeCase{
            "no CCAC at all: 99", {}, std::nullopt, {}, {}, {"99"}, std::nullopt, std::nullopt},
        EpisodeCase{"only empty codes: 99 as well",
                    {},
                    StringList{"", ""},
                    {},
                    {},
                    {"", "", "99"},
                    std::nullopt,
                    std::nullopt},
        EpisodeCase{"a UZ row is recorded, not reported",
                    {},
                    StringList{"02"},
                    {},
                    {},
                    {"02"},
                    "02",
                    "UZ21Z",
                    {},
                    "UZ21"}));

// The reported value is "X999" although "x999" was sent, so upper-casing comes before validation.
// The bad date with an empty code list ends with "99": normalisation happens for failed episodes
// as well, and only the grouping is withheld. In the last case the date error precedes the
// validator's error, and the first does not suppress the second.
INSTANTIATE_TEST_SUITE_P(
    Checks, PCCEpisodeTest,
    ::testing::Values(
        EpisodeCase{"an unknown diagnosis, upper-cased",
                    {},
                    StringList{"54"},
                    {"J219", "x999"},
                    {},
                    {"54"},
                    std::nullopt,
                    "UZ01Z",
                    {"Diagnosis X999 1 is invalid"}},
        EpisodeCase{
            "empty codes are allowed", {}, StringList{"54"}, {""}, {""}, {"54"}, "54", "XB02Z"},
        EpisodeCase{"an unknown activity code",
                    {},
                    StringList{"54", "77"},
                    {},
                    {},
                    {"54", "77"},
                    std::nullopt,
                    "UZ01Z",
                    {"CCAC 77 1 is invalid"}},
        EpisodeCase{"a bad date: not grouped, 99 all the same",
                    {{"CCDate", "20200230"}},
                    StringList{},
                    {},
                    {},
                    {"99"},
                    std::nullopt,
                    "UZ01Z",
                    {"CCDate 20200230  is invalid"}},
        EpisodeCase{"dates first, then the validator",
                    {{"DISDATE", std::nullopt}, {"PCC_CCUF", std::nullopt}},
                    StringList{"54"},
                    {},
                    {},
                    {"54"},
                    std::nullopt,
                    "UZ01Z",
                    {"DISDATE   is blank", "PCC_CCUF   is blank"}}));

// The arrays are rewritten, not only compared without regard to case, so later readers and the
// response see the upper-cased codes. "Q213" shows that a code already in upper case is left as it
// is, and the order is kept.
TEST_F(PCCTest, DiagnosesAndProceduresAreUpperCasedInPlace) {
  EpisodeRecord input = Episode({}, StringList{"54"});
  input.arrays["Diagnosis"] = {"j219", "Q213"};
  input.arrays["Procedure"] = {"e422"};
  const EpisodeRecord episode = GroupOne(std::move(input));
  EXPECT_THAT(episode.arrays.at("Diagnosis"), ElementsAre("J219", "Q213"));
  EXPECT_THAT(episode.arrays.at("Procedure"), ElementsAre("E422"));
}

// After grouping both arrays can be read without a check for their presence. The response depends
// on this too: a requested "Diagnosis" that was not sent comes out as an empty list.
TEST_F(PCCTest, AbsentDiagnosesAndProceduresAreCreatedEmpty) {
  const EpisodeRecord episode = GroupOne(Episode({}, StringList{"54"}));
  EXPECT_THAT(episode.arrays.at("Diagnosis"), IsEmpty());
  EXPECT_THAT(episode.arrays.at("Procedure"), IsEmpty());
}

// "DISMETH" "4" belongs to the day of discharge only.
struct MethodCase {
  const char* what;
  std::vector<Override> overrides;
  // A plain string, so the item has to exist after grouping. An absent item would not compare
  // equal to "", which makes the blank case a check that an empty value was written.
  std::string method;
};

void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.what; }

class PCCDischargeMethodTest : public PCCTest, public ::testing::WithParamInterface<MethodCase> {};

// Code "54" has no part in the rewriting; it only gives the episode something to group.
TEST_P(PCCDischargeMethodTest, RewritesADeathOnAnotherDay) {
  const MethodCase& c = GetParam();
  const EpisodeRecord episode = GroupOne(Episode(c.overrides, StringList{"54"}));
  EXPECT_EQ(Item(episode, "DISMETH"), c.method) << c.what;
}

// "4" becomes "9" when the care and discharge dates differ. The comparison does not wait for valid
// dates: the care date "2021" fails its check, yet it differs from 20210410, so the method is
// still rewritten. The match is on the exact text, which leaves "04" alone.
INSTANTIATE_TEST_SUITE_P(
    Methods, PCCDischargeMethodTest,
    ::testing::Values(
        MethodCase{"died on the day", {{"DISMETH", "4"}, {"DISDATE", "20210401"}}, "4"},
        MethodCase{"died on a later day", {{"DISMETH", "4"}}, "9"},
        MethodCase{"a later day of a failed episode", {{"DISMETH", "4"}, {"CCDate", "2021"}}, "9"},
        MethodCase{"not exactly 4", {{"DISMETH", "04"}}, "04"},
        MethodCase{"another method", {{"DISMETH", "2"}}, "2"},
        MethodCase{"blank", {{"DISMETH", std::nullopt}}, ""}));

// Code "13" on at most seven episodes of a spell.
TEST_F(PCCTest, Code13IsKeptOnSevenEpisodes) {
  // Nine episodes in order: seven that use up the limit, one whose only code is "13", and one that
  // has another code beside it.
  std::vector<EpisodeRecord> episodes;
  for (int i = 0; i < 7; ++i) episodes.push_back(Episode({}, StringList{"13"}));
  episodes.push_back(Episode({}, StringList{"13"}));
  episodes.push_back(Episode({}, StringList{"57", "13"}));
  const auto spell = Spell(std::move(episodes));
  for (int i = 0; i < 7; ++i) {
    EXPECT_THAT(spell->episodes[i].arrays.at("CCAC"), ElementsAre("13")) << i;
    EXPECT_EQ(Item(spell->episodes[i], "HRG"), "XB05Z") << i;
  }
  // The surplus "13" is emptied in place and not erased. That leaves a list with only empty codes,
  // so "99" is appended, which means the limit is applied before the check for missing codes. As
  // "99" has rank 0, no HRG follows.
  EXPECT_THAT(spell->episodes[7].arrays.at("CCAC"), ElementsAre("", "99"));
  EXPECT_EQ(Item(spell->episodes[7], "HRG"), std::nullopt);
  // With "57" still present the list counts as filled, so no "99" is added and "57" decides the
  // HRG.
  EXPECT_THAT(spell->episodes[8].arrays.at("CCAC"), ElementsAre("57", ""));
  EXPECT_EQ(Item(spell->episodes[8], "HRG"), "XB07Z");
  // An episode that ends without an HRG is not a failed one, so it does not affect the spell.
  EXPECT_TRUE(spell->success);
}

TEST_F(PCCTest, Code13CountsEpisodesNotCodesAndCountsFailedEpisodes) {
  std::vector<EpisodeRecord> episodes;
  // Two codes on one episode, which must count once. If codes were counted, this episode and the
  // next five would already make seven, and the "13" of the episode with index 6 would be emptied.
  episodes.push_back(Episode({}, StringList{"13", "13"}));
  // The blank care date makes these six fail. Together with the first episode they fill the limit
  // of seven; if failed episodes were not counted, the last one would be only the second and would
  // keep its "13".
  for (int i = 0; i < 6; ++i) episodes.push_back(Episode({{"CCDate", ""}}, StringList{"13"}));
  episodes.push_back(Episode({}, StringList{"13", "54"}));
  const auto spell = Spell(std::move(episodes));
  EXPECT_THAT(spell->episodes[0].arrays.at("CCAC"), ElementsAre("13", "13"));
  EXPECT_THAT(spell->episodes[6].arrays.at("CCAC"), ElementsAre("13"));
  EXPECT_EQ(Item(spell->episodes[6], "HRG"), "UZ01Z");
  // Only "13" is removed. "54" keeps its position and becomes the dominant code, giving XB02Z.
  EXPECT_THAT(spell->episodes[7].arrays.at("CCAC"), ElementsAre("", "54"));
  EXPECT_EQ(Item(spell->episodes[7], "HRG"), "XB02Z");
  EXPECT_FALSE(spell->success);
}

// Runs of "XB06Z" episodes on "52" or "53": a spell is made of segments of
// like episodes, each with the HRG and codes its episodes should end with.
enum class Day {
  k52,        // {"52"}: XB06Z
  k53,        // {"53"}: XB06Z
  k52And53,   // {"52", "53"}: XB06Z on "52"
  k54,        // {"54"}: another HRG
  k52OnLtv,   // {"52"} on a long-term ventilation unit: refined to XB06A
  kNone,      // {"99"}: no dominant code
  kFailed52,  // {"52"} with a bad date: not grouped
};

// The code lists here are inputs. A segment states separately which codes it expects afterwards,
// since a long run rewrites "52" to "57" and "53" to "58".
EpisodeRecord Make(Day day) {
  switch (day) {
    case Day::k52:
      return Episode({}, StringList{"52"});
    case Day::k53:
      return Episode({}, StringList{"53"});
    case Day::k52And53:
      return Episode({}, StringList{"52", "53"});
    case Day::k54:
      return Episode({}, StringList{"54"});
    case Day::k52OnLtv:
      return Episode({{"PCC_CCUF", "05"}}, StringList{"52"});
    case Day::kNone:
      return Episode({}, StringList{"99"});
    case Day::kFailed52:
      return Episode({{"CCDate", "20210230"}}, StringList{"52"});
  }
  // Reached only by a value that is not one of the enumerators. The switch has no default label,
  // so compilers that check enumeration switches can still warn when a new Day is not handled.
  return EpisodeRecord();
}

// The same Day may stand in adjacent segments with different results. That is how a case marks the
// point where regrouping begins.
struct Segment {
  int count;
  Day day;
  std::optional<std::string> hrg;
  StringList codes;
};

struct RunCase {
  const char* what;
  std::vector<Segment> segments;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.what; }

class PCCRunTest : public PCCTest, public ::testing::WithParamInterface<RunCase> {};

// The segments are walked twice, first to build the spell and then to check it, so the input and
// the expectations cannot drift apart in length.
TEST_P(PCCRunTest, RegroupsPastNinety) {
  const RunCase& c = GetParam();
  std::vector<EpisodeRecord> episodes;
  for (const Segment& segment : c.segments) {
    for (int i = 0; i < segment.count; ++i) episodes.push_back(Make(segment.day));
  }
  const auto spell = Spell(std::move(episodes));
  // Counts across all segments and is not reset between them, because it indexes the whole spell.
  // The messages print n + 1, so "episode 91" is the first one past the limit.
  size_t n = 0;
  for (const Segment& segment : c.segments) {
    for (int i = 0; i < segment.count; ++i, ++n) {
      const EpisodeRecord& episode = spell->episodes[n];
      EXPECT_EQ(Item(episode, "HRG"), segment.hrg) << c.what << ", episode " << n + 1;
      EXPECT_THAT(episode.arrays.at("CCAC"), ElementsAreArray(segment.codes))
          << c.what << ", episode " << n + 1;
    }
  }
}

// These do not clash with Day::k52 and its neighbours, because the enumerators of an enum class
// are visible only through its name.
const StringList k52 = {"52"};
const StringList k57 = {"57"};

// In the cases that end a run, 45 and 46 days of "52" stand around one other day. Without a reset
// the last would be the 91st and become "57". In the cases that do not end it, 45 and 45 make
// exactly 90 and the next day is regrouped. The day in between is not counted either, or the
// change would come one episode earlier. Regrouped days do not restart the count, although their
// HRG is XB07Z, so all five days after the ninetieth change.
INSTANTIATE_TEST_SUITE_P(
    Runs, PCCRunTest,
    ::testing::Values(RunCase{"ninety keep 52", {{90, Day::k52, "XB06Z", k52}}},
                      RunCase{"the 91st is regrouped on 57",
                              {{90, Day::k52, "XB06Z", k52}, {1, Day::k52, "XB07Z", k57}}},
                      RunCase{"and so is every later one",
                              {{90, Day::k52, "XB06Z", k52}, {5, Day::k52, "XB07Z", k57}}},
                      RunCase{"53 becomes 58",
                              {{90, Day::k53, "XB06Z", {"53"}}, {2, Day::k53, "XB07Z", {"58"}}}},
                      RunCase{"another HRG ends the run",
                              {{45, Day::k52, "XB06Z", k52},
                               {1, Day::k54, "XB02Z", {"54"}},
                               {46, Day::k52, "XB06Z", k52}}},
                      RunCase{"a refined HRG ends the run",
                              {{45, Day::k52, "XB06Z", k52},
                               {1, Day::k52OnLtv, "XB06A", k52},
                               {46, Day::k52, "XB06Z", k52}}},
                      RunCase{"a 53 day ends the run of 52",
                              {{45, Day::k52, "XB06Z", k52},
                               {1, Day::k53, "XB06Z", {"53"}},
                               {46, Day::k52, "XB06Z", k52}}},
                      RunCase{"a day without a dominant code does not",
                              {{45, Day::k52, "XB06Z", k52},
                               {1, Day::kNone, std::nullopt, {"99"}},
                               {45, Day::k52, "XB06Z", k52},
                               {1, Day::k52, "XB07Z", k57}}},
                      RunCase{"an ungrouped day does not",
                              {{45, Day::k52, "XB06Z", k52},
                               {1, Day::kFailed52, "UZ01Z", k52},
                               {45, Day::k52, "XB06Z", k52},
                               {1, Day::k52, "XB07Z", k57}}},
                      // Past ninety the 52 becomes 57 and 53 dominates: a run of 53 starts
                      // there and reaches its own limit ninety episodes later.
                      RunCase{"52 and 53 together",
                              {{90, Day::k52And53, "XB06Z", {"52", "53"}},
                               {90, Day::k52And53, "XB06Z", {"57", "53"}},
                               {2, Day::k52And53, "XB07Z", {"57", "58"}}}}));

// Two spells of 60 days come to 120, past the limit of ninety. If the count survived the first
// spell, the second would be regrouped from its 31st day and its last episode would be XB07Z.
TEST_F(PCCTest, RunsStartAgainWithEverySpell) {
  for (int spellNumber = 0; spellNumber < 2; ++spellNumber) {
    std::vector<EpisodeRecord> episodes;
    for (int i = 0; i < 60; ++i) episodes.push_back(Make(Day::k52));
    const auto spell = Spell(std::move(episodes));
    EXPECT_EQ(Item(spell->episodes.back(), "HRG"), "XB06Z") << spellNumber;
  }
}

// Here a failed episode fails the spell, unlike in the neonatal mode. The first episode is a death
// with a later discharge date, so "4" is returned as "9"; the second has equal dates and keeps
// "4", although its unit "07" is rejected. "GroupingMethodFlag" is requested but not written, so
// the response leaves it out.
TEST_F(PCCTest, OneFailedEpisodeFailsTheSpell) {
  const std::string request =
      R"({"Group":"PCC","Spell":{"Id":"S","Episodes":[)"
      R"({"Id":"1","CCDate":"20210401","DISDATE":"20210402","PCC_CCUF":"01","DISMETH":"4",)"
      R"("CCAC":["13"],"Diagnosis":["j219"]},)"
      R"({"Id":"2","CCDate":"20210402","DISDATE":"20210402","PCC_CCUF":"07","DISMETH":"4",)"
      R"("CCAC":["54"]}]},"ExtraEpisodeItems":["DISMETH","Diagnosis","GroupingMethodFlag"]})";
  EXPECT_EQ(test::Respond(test::DemoProcessor(), request),
            R"({"Success":false,"Id":"S","Episodes":[)"
            R"({"Id":"1","Success":true,"HRG":"XB05Z","DISMETH":"9","Diagnosis":["J219"]},)"
            R"({"Id":"2","Success":false,"Errors":[{"Field":"PCC_CCUF","Message":"is invalid",)"
            R"("Value":"07","Index":""}],"HRG":"UZ01Z","DISMETH":"4","Diagnosis":[]}]})");
}

// The spell flag starts from success, and with no episodes there is no failure to lower it.
TEST_F(PCCTest, EmptySpellSucceeds) {
  EXPECT_EQ(
      test::Respond(test::DemoProcessor(), R"({"Group":"PCC","Spell":{"Id":"S","Episodes":[]}})"),
      R"({"Success":true,"Id":"S","Episodes":[]})");
}

TEST_F(PCCTest, PublishesItsConstantsAndFieldLists) {
  const IModeProcessor& mode = *test::DemoProcessor().mode("PCC");
  EXPECT_STREQ(mode.Description(), "Paediatric Critical Care (PCC)");
  EXPECT_EQ(mode.MaxEpisodes(), 87);
  EXPECT_TRUE(mode.HideSpellOutput());
  // The order is part of the expectation, and it is not that of the neonatal list: "DISMETH" comes
  // before the unit.
  EXPECT_THAT(mode.InputEpisodeFields(), ElementsAre("PROCODET", "CCDate", "DISDATE", "DISMETH",
                                                     "PCC_CCUF", "CCAC", "Procedure", "Diagnosis"));
  EXPECT_THAT(mode.OutputEpisodeFields(), ElementsAre("HRG"));
  EXPECT_THAT(mode.InputSpellFields(), IsEmpty());
  EXPECT_THAT(mode.OutputSpellFields(), IsEmpty());
}

// Code "54" without any procedure stays at the first-stage HRG XB02Z, so a successful answer does
// not depend on a refining row.
const char kOneDay[] =
    R"({"Group":"PCC","Spell":{"Episodes":[{"CCDate":"20210401","DISDATE":"20210402",)"
    R"("PCC_CCUF":"01","DISMETH":"1","CCAC":["54"]}]}})";

// Both calls load the same tables, so the counts must stay at 8 and 1. Lists that were appended to
// without being cleared would hold 16 and 2.
TEST(PCCPreparationTest, PreparingAgainDoesNotRepeatTheFieldLists) {
  Processor processor;
  processor.Prepare(TALVIK_DEMO_TABLES);
  processor.Prepare(TALVIK_DEMO_TABLES);
  EXPECT_EQ(processor.mode("PCC")->InputEpisodeFields().size(), 8u);
  EXPECT_EQ(processor.mode("PCC")->OutputEpisodeFields().size(), 1u);
}

// A later preparation that fails, at the refining hierarchy or already at the
// rule evaluator, leaves the mode unbound.
TEST(PCCPreparationTest, FailedPreparationUnbindsTheStep) {
  // Goes further than the neonatal counterpart: it also provides a rank for "54" in "PCCHier" and
  // a "PCC1" row that gives XB02Z. The first stage therefore has what it needs, and the failure
  // comes from the missing refinement. The second set lacks "Approach" and fails earlier, at the
  // rule evaluator.
  test::PlainTables withoutRefinement;
  withoutRefinement.lists = "Approach,Y751,0\nSite,Z941,0\nPCCHier,54,8\n";
  withoutRefinement.ruleDefs = "TRUE,True,,,,,\n";
  withoutRefinement.triggers = "PCC1,CCAC,54,TRUE,XB02Z,,TRUE,\n";
  test::PlainTables withoutApproach;
  withoutApproach.lists = "Site,Z941,0\n";
  withoutApproach.ruleDefs = "TRUE,True,,,,,\n";

  for (const test::PlainTables* later : {&withoutRefinement, &withoutApproach}) {
    SCOPED_TRACE(later == &withoutRefinement ? "without PCC2" : "without Approach");
    // Created anew for each table set, because a failed preparation leaves the mode unbound for
    // the rest of the round.
    Processor processor;
    processor.Prepare(TALVIK_DEMO_TABLES);
    // Shows that the mode was bound before the failing preparation. Only then does the missing HRG
    // at the end of the round mean that it was unbound.
    ASSERT_EQ(test::Respond(processor, kOneDay),
              R"({"Success":true,"Episodes":[{"Success":true,"HRG":"XB02Z"}]})");

    // The mode object itself is prepared again: the processor keeps a set
    // whose preparation failed out of force.
    test::TableDirectory tables(*later);
    ReferenceData data;
    data.load(tables.prefix());
    // Prepares the mode directly with the incomplete set and must report the failure through its
    // return value. The request that follows still succeeds but carries no HRG. An XB02Z there
    // would mean that the mode had kept grouping through its earlier tables.
    EXPECT_FALSE(processor.mode("PCC")->Prepare(data));
    EXPECT_EQ(test::Respond(processor, kOneDay),
              R"({"Success":true,"Episodes":[{"Success":true}]})");
  }
}

}  // namespace
}  // namespace talvik
