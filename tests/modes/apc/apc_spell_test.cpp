// The spell phase: one-episode spells reported through their episode, merged
// spells with their procedures, dominant episode, diagnoses, durations and the
// spell checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modes/apc/apc_grouper.h"
#include "plugin/processor.h"
#include "support/grouped_response.h"

namespace talvik::test {
namespace {

// The tests share one APCGrouper, which owns both the tables and the mode prepared on them. Each
// test groups a new spell with it, so a test must not prepare the shared mode again or rely on
// what an earlier spell left behind.
class APCSpellTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the tables are loaded and prepared once
  // instead of for each test.
  static void SetUpTestSuite() { grouper_ = new APCGrouper(); }
  static void TearDownTestSuite() { delete grouper_; }
  // Valid only between the suite's set-up and tear-down, because it dereferences the shared
  // pointer without a check.
  static APCGrouper& grouper() { return *grouper_; }

 private:
  static APCGrouper* grouper_;
};

APCGrouper* APCSpellTest::grouper_ = nullptr;

// One entry per episode in spell order. An episode without the flag gives an empty string, which
// the comparisons tell apart from "0".
std::vector<std::string> SpellReportFlags(const SpellRecord& spell) {
  std::vector<std::string> flags;
  for (const EpisodeRecord& episode : spell.episodes) {
    flags.push_back(episode.itemOrEmpty("SpellReportFlag"));
  }
  return flags;
}

// With one episode the results are written to the episode, including the items that describe the
// spell, and the spell record gets no HRG of its own.
TEST_F(APCSpellTest, AOneEpisodeSpellIsReportedThroughItsEpisode) {
  EpisodeRecord given =
      ApcEpisode("01", {"K358", "E119"}, {"H011", "Y752"}, {{"CRITICALCAREDAYS", ""}});
  // Given on the episode so that the test can see it come out again under the spell's name,
  // "SpellSSC".
  given.arrays["SSC"] = {"A1"};
  auto spell = grouper().Group({given});
  EpisodeRecord& episode = spell->episodes[0];

  // The output record is a pointer to the element inside `episodes`, not to a copy, so the vector
  // must not be resized while the pointer is in use.
  EXPECT_EQ(spell->outputRecord, &episode);
  EXPECT_EQ(spell->findItem("HRG"), nullptr);
  EXPECT_EQ(episode.itemOrEmpty("HRG"), "FF26Z");
  EXPECT_EQ(episode.itemOrEmpty("SpellReportFlag"), "1");
  EXPECT_EQ(episode.itemOrEmpty("EpiCount"), "1");
  // The blank given above is reported as a number.
  EXPECT_EQ(episode.itemOrEmpty("CRITICALCAREDAYS"), "0");
  EXPECT_EQ(episode.itemOrEmpty("PDiag"), "K358");
  EXPECT_EQ(episode.itemOrEmpty("SDiag"), "E119");
  EXPECT_EQ(episode.arrays.at("SpellSSC"), StringList{"A1"});
  // The marker rule reads the approach code that the combination consumed: "BP"
  // sees the procedures as received, and the grouped ones come back afterwards.
  EXPECT_EQ(episode.arrays.at("BP"), StringList{"BP_LAP"});
  // H011 and Y752 become one combined code in the first place, and the place of the second stays
  // as a blank, so the list keeps its length.
  EXPECT_EQ(episode.arrays.at("Procedure"), (StringList{"H011+Y752", ""}));
  EXPECT_EQ(episode.itemOrEmpty("PSSCLASSPAT"), "1");
  EXPECT_EQ(episode.itemOrEmpty("PSSAge"), "45");
  EXPECT_EQ(episode.itemOrEmpty("SpellReportingEpiDur"), "3");
  EXPECT_EQ(episode.itemOrEmpty("SpellEpiDurValue"), "3");
  EXPECT_EQ(episode.itemOrEmpty("AgeType"), "Adult");
  EXPECT_EQ(episode.itemOrEmpty("AdmiType"), "ELE");
  EXPECT_TRUE(episode.success);
  EXPECT_TRUE(spell->success);
}

// The spell has no identifier, so it fails, but the finding belongs to the spell and the episode's
// own list stays empty. The marker was set from the HRG the episode had before the verdict
// replaced it with UZ01Z. Were the verdict given first, "BP_LAP" could not be expected here.
TEST_F(APCSpellTest, TheSpellVerdictOfAOneEpisodeSpellComesAfterItsMarkers) {
  auto spell = grouper().Group({ApcEpisode("01", {"K358"}, {"H011", "Y752"})}, {});
  const EpisodeRecord& episode = spell->episodes[0];
  EXPECT_EQ(Describe(spell->errors), std::vector<std::string>{"Id:2:::1"});
  EXPECT_TRUE(episode.errors.empty());
  EXPECT_EQ(episode.itemOrEmpty("HRG"), "UZ01Z");
  EXPECT_EQ(episode.itemOrEmpty("GroupingMethodFlag"), "U");
  EXPECT_EQ(episode.arrays.at("BP"), StringList{"BP_LAP"});
  EXPECT_NE(episode.findArray("SpellSSC"), nullptr);
  EXPECT_FALSE(episode.success);
  EXPECT_FALSE(spell->success);
}

// The two blanks between G451 and K634 shrink to one, and the blank that ends the second episode
// is dropped. A separator stands between neighbouring episodes, so three episodes give two, even
// though the last one has no procedures.
TEST_F(APCSpellTest, ProceduresMergeWithOneGapPerRunAndASeparatorPerEpisode) {
  auto spell = grouper().Group({ApcEpisode("01", {"K358"}, {"G451", "", "", "K634"}),
                                ApcEpisode("02", {"K358"}, {"X723", "W191", ""}),
                                ApcEpisode("03", {"K358"})});
  const std::vector<EpisodeRecord>& e = spell->episodes;
  // X723 was consumed by its unbundled HRG, which left a gap in front of W191.
  EXPECT_EQ(spell->arrays.at("Procedure"), (StringList{"G451", "", "K634", "|", "", "W191", "|"}));
  // Runs parallel to the merged list, with separators and gaps counted too. The first four entries
  // (G451, blank, K634, separator) belong to the first episode and the next three to the second,
  // so a separator is credited to the episode it closes. The third episode adds nothing.
  EXPECT_EQ(spell->procedureSources,
            (std::vector<const EpisodeRecord*>{&e[0], &e[0], &e[0], &e[0], &e[1], &e[1], &e[1]}));
  // The procedures as received are joined without separators and without shrinking the gaps, and
  // X723 is still there although its unbundled HRG consumed it.
  EXPECT_EQ(spell->arrays.at("ProcedureOld"),
            (StringList{"G451", "", "", "K634", "X723", "W191", ""}));
  EXPECT_EQ(spell->arrays.at("UnbundledHRG"), StringList{"SB14Z"});
  // The spell's dominant procedure is counted over the merged list.
  EXPECT_EQ(spell->itemOrEmpty("DGVP"), "W191");
  EXPECT_EQ(spell->itemOrEmpty("HRG"), "HT32Z");
  EXPECT_EQ(spell->itemOrEmpty("GroupingMethodFlag"), "P");
  EXPECT_EQ(SpellReportFlags(*spell), (std::vector<std::string>{"0", "1", "0"}));
  EXPECT_EQ(spell->itemOrEmpty("EpiCount"), "3");
  EXPECT_TRUE(spell->success);
}

// `dominant` is the zero-based index of the episode that should stand for the spell, and `primary`
// is that episode's first diagnosis.
struct DominantCase {
  const char* name;
  std::vector<EpisodeRecord> episodes;
  size_t dominant;
  const char* primary;
};

// The cases follow the order of the decision. A trauma HRG on the first episode settles it,
// whatever the others hold. Next comes a procedure ranked above 2, and after that the best-ranked
// primary diagnosis. Ties, and spells where nothing is ranked, stay with the earlier episode.
TEST_F(APCSpellTest, TheDominantEpisodeStandsForTheSpell) {
  const DominantCase cases[] = {
      {"a first episode with a trauma HRG",
       {ApcEpisode("01", {"S720", "S062"}), ApcEpisode("02", {"I219"}, {"W461"})},
       0,
       "S720"},
      {"a procedure ranked above 2",
       {ApcEpisode("01", {"I219"}), ApcEpisode("02", {"K358"}, {"K634"})},
       1,
       "K358"},
      {"a procedure ranked 2 leaves it to the diagnoses",
       {ApcEpisode("01", {"I219"}), ApcEpisode("02", {"K358"}, {"G451"})},
       0,
       "I219"},
      {"the highest-ranked primary diagnosis",
       {ApcEpisode("01", {"K358"}), ApcEpisode("02", {"I219"})},
       1,
       "I219"},
      {"equal diagnosis ranks keep the earlier",
       {ApcEpisode("01", {"J189"}), ApcEpisode("02", {"C509"})},
       0,
       "J189"},
      {"nothing ranked", {ApcEpisode("01", {"E110"}), ApcEpisode("02", {"E110"})}, 0, "E110"},
  };
  for (const DominantCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto spell = grouper().Group(c.episodes);
    // Comparing the whole list of flags also proves that no second episode was marked.
    std::vector<std::string> expected(c.episodes.size(), "0");
    expected[c.dominant] = "1";
    EXPECT_EQ(SpellReportFlags(*spell), expected);
    EXPECT_EQ(spell->itemOrEmpty("PDiag"), c.primary);
    // The reported primary diagnosis and the head of the merged list must both come from the
    // dominant episode.
    EXPECT_EQ(spell->arrays.at("Diagnosis").front(), c.primary);
  }
}

// In the second spell the trauma episode is dominant and supplies the primary diagnosis S720, yet
// the spell is not tried for trauma, because its first episode had no trauma HRG. It is grouped by
// diagnosis instead, to HE11Z with method "D".
TEST_F(APCSpellTest, TheSpellIsGroupedForTraumaOnlyWhenItsFirstEpisodeWas) {
  auto first = grouper().Group({ApcEpisode("01", {"S720", "S062"}), ApcEpisode("02", {"I219"})});
  EXPECT_EQ(first->itemOrEmpty("HRG"), "VA02Z");
  EXPECT_EQ(first->itemOrEmpty("GroupingMethodFlag"), "M");

  auto second = grouper().Group({ApcEpisode("01", {"K358"}), ApcEpisode("02", {"S720", "S062"})});
  EXPECT_EQ(second->episodes[1].itemOrEmpty("TraumaHRG"), "VA02Z");
  EXPECT_EQ(second->itemOrEmpty("PDiag"), "S720");
  EXPECT_EQ(second->findItem("TraumaHRG"), nullptr);
  EXPECT_EQ(second->itemOrEmpty("HRG"), "HE11Z");
  EXPECT_EQ(second->itemOrEmpty("GroupingMethodFlag"), "D");
}

// `episodes` holds one diagnosis list per episode, and `merged` is the spell's list after the
// clean-up, blanks included.
struct DiagnosisCase {
  const char* name;
  std::vector<StringList> episodes;
  StringList merged;
};

// The dominant episode's codes come first, then those of the others, and a removed code leaves a
// blank. In the first case I219 leads, giving I219, K358, K358, Z515. The second episode has no
// PNCO code, so Z515 is blanked, while the repeated K358 stays because only repeats of the primary
// diagnosis are removed.
TEST_F(APCSpellTest, SpellDiagnosesLeadWithTheDominantEpisodeAndAreCleanedUp) {
  const DiagnosisCase cases[] = {
      {"PNCO codes go when an episode had none",
       {{"K358", "Z515"}, {"I219", "K358"}},
       {"I219", "K358", "K358", ""}},
      {"PNCO codes stay when every episode had one",
       {{"K358", "Z515"}, {"I219", "Z515"}},
       {"I219", "Z515", "K358", "Z515"}},
      {"a repeat of the primary diagnosis goes",
       {{"I219"}, {"K358", "I219"}},
       {"I219", "K358", ""}},
      {"even a PNCO primary diagnosis goes", {{"Z515", "K358"}, {"E110"}}, {"", "K358", "E110"}},
  };
  for (const DiagnosisCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<EpisodeRecord> episodes;
    for (const StringList& diagnoses : c.episodes) {
      // Numbers the episodes "01", "02" and so on from the size before the insertion. The fixed
      // leading zero suits lists of fewer than ten.
      episodes.push_back(ApcEpisode("0" + std::to_string(episodes.size() + 1), diagnoses));
    }
    auto spell = grouper().Group(episodes);
    EXPECT_EQ(spell->arrays.at("Diagnosis"), c.merged);
  }
}

// The second episode is dominant through I219 and gives TRETSPEF, MAINSPEF and NEOCARE. The first
// gives the admission method and the age, and the last gives the discharge items. The durations 5,
// 3 and 4 add up to 12, and taking off the 2 + 1 critical care days leaves 9. Age 71 in the last
// episode neither replaces the 70 nor raises a finding.
TEST_F(APCSpellTest, SpellItemsComeFromTheFirstDominantAndLastEpisodes) {
  auto spell = grouper().Group({ApcEpisode("01", {"K358"}, {},
                                           {{"EpiDur", "5"},
                                            {"CRITICALCAREDAYS", "2"},
                                            {"ADMIMETH", "21"},
                                            {"Age", "70"},
                                            {"MAINSPEF", "300"}}),
                                ApcEpisode("02", {"I219"}, {},
                                           {{"EpiDur", "3"},
                                            {"ADMIMETH", "21"},
                                            {"Age", "70"},
                                            {"TRETSPEF", "300"},
                                            {"NEOCARE", "8"}}),
                                ApcEpisode("03", {"K358"}, {},
                                           {{"EpiDur", "4"},
                                            {"CRITICALCAREDAYS", "1"},
                                            {"ADMIMETH", "21"},
                                            {"Age", "71"},
                                            {"DISMETH", "4"},
                                            {"DISDEST", "79"}})});
  // Any finding would turn the HRG into the error HRG, so the test stops here and prints the
  // findings before the items are compared.
  ASSERT_TRUE(spell->success) << ::testing::PrintToString(Describe(spell->errors));
  const ItemMap expected = {
      {"EpiDur", "9"},           {"SpellEpiDurValue", "12"},
      {"CRITICALCAREDAYS", "3"}, {"SpellReportingEpiDur", "9"},
      {"ADMIMETH", "21"},        {"PSSAge", "70"},
      {"PSSCLASSPAT", "1"},      {"TRETSPEF", "300"},
      {"MAINSPEF", "100"},       {"NEOCARE", "8"},
      {"PDiag", "I219"},         {"DISMETH", "4"},
      {"DISDEST", "79"},         {"AgeType", "Adult"},
      {"AdmiType", "NON"},       {"AdmiTypeNE", "EMR"},
      {"PBC", "PBC10A"},         {"HRG", "EB10Z"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(spell->itemOrEmpty(name), value) << name;
  // The other episodes' K358 does not count as a secondary diagnosis here: the dominant episode
  // has only I219, so the item is absent, not blank.
  EXPECT_EQ(spell->findItem("SDiag"), nullptr);
}

// Three durations of 0 add up to 0, and "EpiDur" keeps that. Only the reporting duration is raised
// to 1.
TEST_F(APCSpellTest, ASpellOfNoTimeStillReportsADayForAnOrdinaryAdmission) {
  auto spell = grouper().Group({ApcEpisode("01", {"K358"}, {}, {{"EpiDur", "0"}}),
                                ApcEpisode("02", {"K358"}, {}, {{"EpiDur", "0"}}),
                                ApcEpisode("03", {"K358"}, {}, {{"EpiDur", "0"}})});
  EXPECT_EQ(spell->itemOrEmpty("EpiDur"), "0");
  EXPECT_EQ(spell->itemOrEmpty("SpellReportingEpiDur"), "1");
}

// An empty `spellItems` makes a spell without an identifier, and `errors` holds the findings in
// the compact form Describe prints.
struct SpellFindingCase {
  const char* name;
  std::vector<EpisodeRecord> episodes;
  ItemMap spellItems;
  std::vector<std::string> errors;
};

// Gives identifiers "1", "2" and so on without a leading zero. They are all different, so the
// check for repeated numbers stays quiet and only the count matters.
std::vector<EpisodeRecord> Numbered(size_t count) {
  std::vector<EpisodeRecord> episodes;
  for (size_t i = 1; i <= count; ++i) episodes.push_back(ApcEpisode(std::to_string(i), {"K358"}));
  return episodes;
}

// The age cases differ only in a few numbers. Going from 40 to 39 is finding 9. Going from 40 to
// 42 is finding 8 when the first episode lasted 300 days, and no finding when it lasted 400. The
// limit on the number of episodes lies between 87 and 88.
TEST_F(APCSpellTest, SpellChecksReportOnTheSpell) {
  const ItemMap id = {{"Id", "S1"}};
  const SpellFindingCase cases[] = {
      {"an inconsistent sex",
       {ApcEpisode("01", {"K358"}), ApcEpisode("02", {"K358"}, {}, {{"SEX", "2"}}),
        ApcEpisode("03", {"K358"})},
       id,
       {"SEX:10:::0"}},
      {"a falling age",
       {ApcEpisode("01", {"K358"}, {}, {{"Age", "40"}}),
        ApcEpisode("02", {"K358"}, {}, {{"Age", "39"}})},
       id,
       {"Age:9:::0"}},
      {"an age rising beyond the stay",
       {ApcEpisode("01", {"K358"}, {}, {{"Age", "40"}, {"EpiDur", "300"}}),
        ApcEpisode("02", {"K358"}, {}, {{"Age", "42"}})},
       id,
       {"Age:8:::0"}},
      {"an age rising within the stay",
       {ApcEpisode("01", {"K358"}, {}, {{"Age", "40"}, {"EpiDur", "400"}}),
        ApcEpisode("02", {"K358"}, {}, {{"Age", "42"}})},
       id,
       {}},
      {"a repeated episode number",
       {ApcEpisode("01", {"K358"}), ApcEpisode("02", {"K358"}), ApcEpisode("01", {"K358"})},
       id,
       {"Id:6:::0"}},
      {"no spell identifier",
       {ApcEpisode("01", {"K358"}), ApcEpisode("02", {"K358"})},
       {},
       {"Id:2:::1"}},
      {"no episodes", {}, id, {":7:::0", "SPELL:1:Zero episode spell::0"}},
      {"88 episodes", Numbered(88), id, {":7:::0"}},
      {"87 episodes", Numbered(87), id, {}},
  };
  for (const SpellFindingCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto spell = grouper().Group(c.episodes, c.spellItems);
    EXPECT_EQ(Describe(spell->errors), c.errors);
    // Episodes numbered beyond the list fail on their own.
    const bool episodesOk = c.episodes.size() < 10;
    // An empty list of findings is not enough: with 87 episodes the spell has none of its own, yet
    // it fails because episodes in it failed.
    const bool ok = c.errors.empty() && episodesOk;
    EXPECT_EQ(spell->success, ok);
    EXPECT_EQ(spell->itemOrEmpty("HRG"), ok ? "FF42B" : "UZ01Z");
    // A merged spell gets "SpellSSC" only when it succeeds, unlike a one-episode spell, which has
    // it even after a failed spell check.
    EXPECT_EQ(spell->findArray("SpellSSC") != nullptr, ok);
  }
}

// There is no episode to report through, so the spell is its own output record. It still gets an
// episode count, the error HRG with its method flag, and the default category.
TEST_F(APCSpellTest, AZeroEpisodeSpellGetsTheErrorHrg) {
  auto spell = grouper().Group({});
  EXPECT_EQ(spell->outputRecord, spell.get());
  EXPECT_EQ(spell->itemOrEmpty("EpiCount"), "0");
  EXPECT_EQ(spell->itemOrEmpty("HRG"), "UZ01Z");
  EXPECT_EQ(spell->itemOrEmpty("GroupingMethodFlag"), "U");
  EXPECT_EQ(spell->itemOrEmpty("PBC"), "PBC02U1");
  EXPECT_FALSE(spell->success);
}

// The first two spells end with no finding of their own and fail all the same, so a caller must
// look at `success`, not at whether the list is empty.
TEST_F(APCSpellTest, CodeFindingsOfTheMergedSpellAreDroppedButBurnsFindingsStay) {
  const struct {
    const char* name;
    std::vector<EpisodeRecord> episodes;
    std::vector<std::string> errors;
  } cases[] = {
      {"invalid primary diagnosis", {ApcEpisode("01", {"B962"}), ApcEpisode("02", {"B962"})}, {}},
      {"invalid dominant procedure",
       {ApcEpisode("01", {"K358"}, {"X999"}), ApcEpisode("02", {"K358"})},
       {}},
      {"burn of no body region",
       {ApcEpisode("01", {"T300"}), ApcEpisode("02", {"T300"})},
       {"Diagnosis:19:::0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto spell = grouper().Group(c.episodes);
    EXPECT_EQ(Describe(spell->errors), c.errors);
    // Shows that the finding was made on the episode, so an empty list on the spell means it was
    // dropped there, not that the code passed.
    EXPECT_FALSE(spell->episodes[0].errors.empty());
    EXPECT_EQ(spell->itemOrEmpty("HRG"), "UZ01Z");
    EXPECT_FALSE(spell->success);
  }
}

// Group() cannot give the spell a list of its own, so the test fills in the record and calls the
// mode directly.
TEST_F(APCSpellTest, ProceduresTheRequestPutOnTheSpellNameNoEpisode) {
  // The spell arrives with a procedure of its own, so the merged list is longer
  // than the list of episodes it came from.
  auto spell = std::make_unique<SpellRecord>();
  spell->items = {{"Id", "S1"}};
  spell->arrays["Procedure"] = {"K634"};
  spell->episodes = {ApcEpisode("01", {"K358"}), ApcEpisode("02", {"I219"}, {"G451"})};
  ASSERT_TRUE(grouper().apc().Process(*spell));
  EXPECT_EQ(spell->arrays.at("Procedure"), (StringList{"K634", "|", "G451"}));
  // One entry each for the separator and G451, against three merged procedures. A position in the
  // merged list must therefore not be used as an index here without checking the size.
  EXPECT_EQ(spell->procedureSources.size(), 2u);
  // K634 outranks everything, yet belongs to no episode: the diagnoses decide.
  EXPECT_EQ(SpellReportFlags(*spell), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(spell->itemOrEmpty("PDiag"), "I219");
  // The dominant procedure is still taken over the whole merged list, so K634 is reported although
  // it could not choose the episode.
  EXPECT_EQ(spell->itemOrEmpty("DGVP"), "K634");
  EXPECT_EQ(spell->itemOrEmpty("HRG"), "EY43Z");
}

// Goes through the processor and its JSON, because the section name appears only in the written
// response. The sexes 1 and 2 disagree and the spell has no identifier, which gives two findings.
// SEX is an item of the episodes and is marked "episode", while the spell's own Id carries no
// section.
TEST(APCResponseTest, SpellFindingsAboutEpisodeItemsCarryTheirSection) {
  TableDirectory tables(ApcTables());
  Processor processor;
  processor.Prepare(tables.prefix().c_str());  // other modes lack their tables
  // The result of Prepare is not tested, so this makes sure that at least the mode under test is
  // there.
  ASSERT_NE(processor.mode("APC"), nullptr);
  const std::string request =
      R"({"Group":"APC","Spell":{"Episodes":[)"
      R"({"Id":"01","PROCODET":"RX1","Age":"45","SEX":"1","CLASSPAT":"1","ADMISORC":"19",)"
      R"("ADMIMETH":"11","DISDEST":"19","DISMETH":"1","EpiDur":"3","MAINSPEF":"100",)"
      R"("TRETSPEF":"100","Diagnosis":["K358"]},)"
      R"({"Id":"02","PROCODET":"RX1","Age":"45","SEX":"2","CLASSPAT":"1","ADMISORC":"19",)"
      R"("ADMIMETH":"11","DISDEST":"19","DISMETH":"1","EpiDur":"3","MAINSPEF":"100",)"
      R"("TRETSPEF":"100","Diagnosis":["K358"]}]}})";
  const std::string response = Respond(processor, request);
  // Position 0 means the response has to begin with exactly this text, so the order of its members
  // counts as well. What follows is left open.
  EXPECT_EQ(response.find(R"({"Success":false,"Errors":[)"
                          R"({"Field":"SEX","Message":"is inconsistent in spell","Value":"",)"
                          R"("Index":"","Section":"episode"},)"
                          R"({"Field":"Id","Message":"is blank","Value":"","Index":""}],)"
                          R"("Id":"","HRG":"UZ01Z","GroupingMethodFlag":"U",)"),
            0u)
      << response;
}

}  // namespace
}  // namespace talvik::test
