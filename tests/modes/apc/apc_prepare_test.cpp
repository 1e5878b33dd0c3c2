// Preparing the APC mode: the order of its steps, the field lists it publishes,
// and what a failed or repeated preparation leaves behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modes/apc/apc_grouper.h"

namespace talvik::test {
namespace {

// The lists are compared whole, so a published field that is missing, repeated or out of order
// fails the test.
const StringList kInputEpisodeFields = {"PROCODET",
                                        "Age",
                                        "SEX",
                                        "CLASSPAT",
                                        "ADMISORC",
                                        "ADMIMETH",
                                        "DISDEST",
                                        "DISMETH",
                                        "EpiDur",
                                        "MAINSPEF",
                                        "NEOCARE",
                                        "TRETSPEF",
                                        "Diagnosis",
                                        "Procedure",
                                        "CRITICALCAREDAYS",
                                        "REHABILITATIONDAYS",
                                        "SPCDAYS"};
const StringList kOutputSpellFields = {
    "HRG",    "GroupingMethodFlag", "DGVP", "PDiag",        "SDiag",    "EpiCount",
    "EpiDur", "CRITICALCAREDAYS",   "PBC",  "UnbundledHRG", "SpellSSC", "BP"};
const StringList kOutputEpisodeFields = {"HRG",    "GroupingMethodFlag", "DGVP",         "PBC",
                                         "EpiDur", "SpellReportFlag",    "UnbundledHRG", "SSC"};

// Even a successful preparation publishes no input fields for the spell itself, so that list is
// expected empty here as well.
void ExpectFieldLists(const APCProcessor& apc) {
  EXPECT_EQ(apc.InputEpisodeFields(), kInputEpisodeFields);
  EXPECT_EQ(apc.OutputSpellFields(), kOutputSpellFields);
  EXPECT_EQ(apc.OutputEpisodeFields(), kOutputEpisodeFields);
  EXPECT_TRUE(apc.InputSpellFields().empty());
}

// Expected both before the first preparation and after a failed one, so a host cannot read a
// partial list.
void ExpectNoFieldLists(const APCProcessor& apc) {
  EXPECT_TRUE(apc.InputEpisodeFields().empty());
  EXPECT_TRUE(apc.OutputSpellFields().empty());
  EXPECT_TRUE(apc.OutputEpisodeFields().empty());
  EXPECT_TRUE(apc.InputSpellFields().empty());
}

// These tests prepare an APCProcessor on tables of their own, so they build the spell here instead
// of going through APCGrouper, which is bound to the full tables.
std::unique_ptr<SpellRecord> Spell(std::vector<EpisodeRecord> episodes) {
  auto spell = std::make_unique<SpellRecord>();
  spell->items = {{"Id", "S1"}};
  spell->episodes = std::move(episodes);
  return spell;
}

// The second Prepare has to replace the lists. If it appended to them, the 17 input fields would
// come back as 34.
TEST(APCPrepareTest, PreparingAgainPublishesEachFieldOnce) {
  auto data = LoadTables(ApcTables());
  APCProcessor apc;
  ExpectNoFieldLists(apc);
  ASSERT_TRUE(apc.Prepare(*data));
  ExpectFieldLists(apc);
  ASSERT_TRUE(apc.Prepare(*data));
  ExpectFieldLists(apc);
}

// Each row takes one group of lines out of otherwise complete tables, so the failure can only come
// from that gap.
TEST(APCPrepareTest, AnyMissingTableEntryFailsThePreparation) {
  const struct {
    const char* name;
    const char* table;  // "lists" or "triggers"
    const char* prefix;
  } missing[] = {
      {"approach codes", "lists", "Approach,"},
      {"site codes", "lists", "Site,"},
      {"a procedure hierarchy", "triggers", "URenal,"},
      {"palliative care", "triggers", "USPC3,"},
      {"burns", "triggers", "Core7,"},
      {"burns refinement", "triggers", "Core3,"},
      {"trauma ranks", "lists", "MTPH,"},
      {"trauma", "triggers", "Core4,"},
      {"procedure ranks", "lists", "ProcHier,"},
      {"global exceptions", "triggers", "Core5,"},
      {"diagnosis HRGs", "triggers", "Core1,ICD,"},
      {"programme budgeting", "triggers", "PBC1,"},
      {"diagnosis ranks", "lists", "DiagHier,"},
      {"PNCO codes", "lists", "PNCO,"},
      {"best practice markers", "triggers", "ABP1,"},
  };
  for (const auto& m : missing) {
    SCOPED_TRACE(m.name);
    PlainTables tables = ApcTables();
    // A reference into the local copy: the assignment below changes `tables` itself before it is
    // loaded, and the next case starts again from complete tables.
    std::string& text = std::string(m.table) == "lists" ? tables.lists : tables.triggers;
    text = WithoutLines(text, m.prefix);
    auto data = LoadTables(tables);
    APCProcessor apc;
    EXPECT_FALSE(apc.Prepare(*data));
    ExpectNoFieldLists(apc);
    // The mode still runs, with the steps it could prepare.
    auto spell = Spell({ApcEpisode("01", {"K358"}), ApcEpisode("02", {"K358"})});
    // Process returns true here too; its result does not tell whether the preparation succeeded.
    EXPECT_TRUE(apc.Process(*spell));
    EXPECT_FALSE(spell->itemOrEmpty("HRG").empty());
  }
}

// The same processor is prepared twice, first on complete tables and then on tables without the
// global exceptions. Anything it still held from the first preparation would show as a published
// field or an HRG that the second tables cannot give.
TEST(APCPrepareTest, AFailedPreparationKeepsNothingFromTheTablesBefore) {
  APCProcessor apc;
  {
    // Owned by this block, so these tables are destroyed at its end while the processor lives on.
    // A pointer kept into them would dangle during the Process call below.
    auto first = LoadTables(ApcTables());
    ASSERT_TRUE(apc.Prepare(*first));
    ExpectFieldLists(apc);
  }
  PlainTables second = ApcTables();
  second.triggers = WithoutLines(second.triggers, "Core5,");
  auto data = LoadTables(second);
  EXPECT_FALSE(apc.Prepare(*data));
  ExpectNoFieldLists(apc);
  // The first tables are gone. Steps before the failing one work on the second;
  // the failing one and those after it do nothing.
  auto spell = Spell({ApcEpisode("01", {"F200"}, {"H011", "X723"})});
  EXPECT_TRUE(apc.Process(*spell));
  const EpisodeRecord& episode = spell->episodes[0];
  // X723 still gives its unbundled HRG, so the steps ahead of the failing one run on the second
  // tables.
  EXPECT_EQ(episode.arrays.at("UnbundledHRG"), StringList{"SB14Z"});
  EXPECT_EQ(episode.itemOrEmpty("HRG"), "FF25Z");
  // With complete tables F200 is a global exception, so a missing item means that step did
  // nothing.
  EXPECT_EQ(episode.findItem("ExceptHRG"), nullptr);
  EXPECT_EQ(episode.findItem("DiagHRG"), nullptr);
  // The category is the default one, although the step that looks it up was never prepared.
  EXPECT_EQ(episode.itemOrEmpty("PBC"), "PBC02U1");
  EXPECT_EQ(episode.findArray("BP"), nullptr);
}

// Process still returns true. The failure shows only in the records: the error HRG on the spell
// and on each episode, and their cleared success flags.
TEST(APCPrepareTest, ANeverPreparedModeFailsEverySpell) {
  APCProcessor apc;
  auto spell = Spell({ApcEpisode("01", {"K358"}), ApcEpisode("02", {"K358"})});
  EXPECT_TRUE(apc.Process(*spell));
  for (const EpisodeRecord& episode : spell->episodes) {
    EXPECT_EQ(episode.itemOrEmpty("HRG"), "UZ01Z");
    EXPECT_FALSE(episode.success);
  }
  EXPECT_EQ(spell->itemOrEmpty("HRG"), "UZ01Z");
  EXPECT_FALSE(spell->success);
}

}  // namespace
}  // namespace talvik::test
