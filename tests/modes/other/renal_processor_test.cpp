// Renal records grouped through the processor with purpose-built tables: the
// normalised virus markers and "RenalBBV", the trigger rows that give an HRG,
// nothing, or the UZ14 error, and the guard of an unprepared mode.
#include "modes/other/renal_processor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "grouping_harness.h"

namespace talvik::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The four HD rows run from special to general. A positive HBV satisfies both NRD_HBV and NRD_BBV,
// so LD01A can only come out because its row stands before that of LD03A. CKD and BAD lead to U
// codes without the UZ14 marker, which the Rows cases tell apart from a real error.
const char* const kRenalTriggers =
    "Renal,RenalMod,HD,NRD_HOME,UZ01Z,,TRUE,UZ14\n"
    "Renal,RenalMod,HD,NRD_HBV,LD01A,,TRUE,\n"
    "Renal,RenalMod,HD,NRD_BBV,LD03A,,TRUE,\n"
    "Renal,RenalMod,HD,TRUE,LD02A,,TRUE,\n"
    "Renal,RenalMod,CKD,TRUE,UZ99,,TRUE,\n"
    "Renal,RenalMod,BAD,TRUE,UZ01Z,,TRUE,UZ13\n";

// Both parameters exist so that PreparingAgain can break one table at a time: the lists that the
// evaluator needs, or the trigger rows of the mode.
PlainTables RenalTables(const std::string& lists = kApproachAndSite,
                        const std::string& triggers = kRenalTriggers) {
  PlainTables t;
  // The three markers are checked against the RenalBBV values, so HIV accepts POS and NEG but not
  // MAYBE. OTHER is a valid modality without a trigger row.
  t.validationLists =
      "Age,5\nAge,50\n"
      "RenalMod,HD\nRenalMod,CKD\nRenalMod,BAD\nRenalMod,OTHER\n"
      "RenalSite,HOSP\nRenalSite,HOME\nRenalAccess,AVF\n"
      "RenalBBV,POS\nRenalBBV,NEG\n";
  t.lists = lists + "NRD_POS,POS,1\nNRD_HOME,HOME,1\n";
  // The numbers are positions in RenalBBV, which is filled in the order HCV, HBV, HIV. NRD_BBV
  // covers 1 to 3 and accepts a positive marker in any of them.
  t.ruleDefs =
      "TRUE,True,,,,,\n"
      "NRD_HOME,DataItemInList,RenalSite,1,1,,NRD_HOME\n"
      // HBV is the second marker of RenalBBV.
      "NRD_HBV,DataItemInList,RenalBBV,2,2,,NRD_POS\n"
      "NRD_BBV,DataItemInList,RenalBBV,1,3,,NRD_POS\n";
  t.triggers = triggers;
  return t;
}

// Uses a hospital site so that the NRD_HOME row does not match. The case for UZ14 needs a home
// site and writes its own members.
std::string Record(const std::string& modality, const std::string& more = "") {
  return R"("Age":"50","RenalSite":"HOSP","RenalMod":")" + modality + R"(")" +
         (more.empty() ? "" : "," + more);
}

// One flag is enough, as spell and episode succeed or fail together in these cases.
struct RenalCase {
  const char* what;
  std::string episode;
  bool success;
  std::string result;  // what follows the episode's "Success"
};

// Lets GoogleTest name a failing case by its description.
void PrintTo(const RenalCase& c, std::ostream* out) { *out << c.what; }

// One harness serves the cases of an instantiation, which only group records and never prepare
// again.
class RenalResponseTest : public ::testing::TestWithParam<RenalCase> {
 protected:
  static void SetUpTestSuite() { harness_ = new GroupingHarness(RenalTables()); }
  static void TearDownTestSuite() {
    delete harness_;
    harness_ = nullptr;
  }
  static GroupingHarness* harness_;
};

GroupingHarness* RenalResponseTest::harness_ = nullptr;

// Requests the markers and RenalBBV as extra items, since they would otherwise not show in the
// response. The HRG comes first and the extras follow in the requested order.
TEST_P(RenalResponseTest, GroupsTheRecord) {
  const RenalCase& c = GetParam();
  ASSERT_TRUE(harness_->prepared("NRD"));
  const std::string extra = R"(,"ExtraEpisodeItems":["RenalAccess","HCV","HBV","HIV","RenalBBV"])";
  EXPECT_EQ(harness_->group(OneEpisode("NRD", c.episode, extra)),
            OneEpisodeResponse(c.success, c.success, c.result))
      << c.what;
}

// Missing markers become empty strings and keep their place in RenalBBV. With only HCV positive
// the list is POS, "", "" and position 2 is empty, so NRD_HBV fails and NRD_BBV gives LD03A. With
// HBV positive, position 2 holds POS and the earlier row gives LD01A.
INSTANTIATE_TEST_SUITE_P(
    Markers, RenalResponseTest,
    ::testing::Values(
        RenalCase{"all absent: created empty", Record("HD"), true,
                  R"(,"HRG":"LD02A","RenalAccess":"","HCV":"","HBV":"","HIV":"",)"
                  R"("RenalBBV":["","",""])"},
        RenalCase{"upper-cased, gathered as HCV, HBV, HIV",
                  Record("HD", R"("HBV":"pos","HCV":"Neg","HIV":"neg")"), true,
                  R"(,"HRG":"LD01A","RenalAccess":"","HCV":"NEG","HBV":"POS","HIV":"NEG",)"
                  R"("RenalBBV":["NEG","POS","NEG"])"},
        RenalCase{"HCV is first", Record("HD", R"("RenalAccess":"AVF","HCV":"POS")"), true,
                  R"(,"HRG":"LD03A","RenalAccess":"AVF","HCV":"POS","HBV":"","HIV":"",)"
                  R"("RenalBBV":["POS","",""])"},
        RenalCase{
            "upper-cased before validation", Record("HD", R"("HIV":"maybe")"), false,
            R"(,"Errors":[{"Field":"HIV","Message":"is invalid","Value":"MAYBE","Index":""}],)"
            R"("HRG":"UZ01Z","RenalAccess":"","HCV":"","HBV":"","HIV":"MAYBE",)"
            R"("RenalBBV":["","","MAYBE"])"}));

// A matched U row counts as a failure only with UZ14: it adds an error on RenalMod and sets UZ01Z.
// CKD, BAD and OTHER succeed with no HRG member at all. A record that fails validation still shows
// its markers.
INSTANTIATE_TEST_SUITE_P(
    Rows, RenalResponseTest,
    ::testing::Values(
        RenalCase{"UZ14", R"("Age":"50","RenalSite":"HOME","RenalMod":"HD")", false,
                  R"(,"Errors":[{"Field":"RenalMod","Message":"UZ14 - Renal (NRD) Error",)"
                  R"("Value":"HD","Index":""}],"HRG":"UZ01Z","RenalAccess":"","HCV":"","HBV":"",)"
                  R"("HIV":"","RenalBBV":["","",""])"},
        RenalCase{"another U row gives nothing", Record("CKD"), true,
                  R"(,"RenalAccess":"","HCV":"","HBV":"","HIV":"","RenalBBV":["","",""])"},
        RenalCase{"even with another UZ code", Record("BAD"), true,
                  R"(,"RenalAccess":"","HCV":"","HBV":"","HIV":"","RenalBBV":["","",""])"},
        RenalCase{"no entry gives nothing", Record("OTHER"), true,
                  R"(,"RenalAccess":"","HCV":"","HBV":"","HIV":"","RenalBBV":["","",""])"},
        RenalCase{"invalid records get no HRG of their own",
                  R"("RenalMod":"HD","RenalSite":"HOSP")", false,
                  R"(,"Errors":[{"Field":"Age","Message":"is blank","Value":"","Index":""}],)"
                  R"("HRG":"UZ01Z","RenalAccess":"","HCV":"","HBV":"","HIV":"",)"
                  R"("RenalBBV":["","",""])"}));

TEST(RenalProcessorTest, SpellWithoutEpisodesIsNotSuccessful) {
  GroupingHarness harness(RenalTables());
  EXPECT_EQ(harness.group(R"({"Group":"NRD","Spell":{"Id":"S"}})"),
            R"({"Success":false,"Id":"S","Episodes":[]})");
}

// The refusal must leave the episode without items, so the markers are not even created empty.
TEST(RenalProcessorTest, RefusesToRunUnprepared) {
  RenalProcessor renal;
  SpellRecord spell;
  spell.episodes.emplace_back();
  EXPECT_FALSE(renal.Process(spell));
  ASSERT_EQ(spell.errors.size(), 1u);
  EXPECT_EQ(spell.errors[0].field, "PLUGIN");
  EXPECT_EQ(spell.errors[0].value, "Renal Processor has not been initalised");
  EXPECT_EQ(spell.errors[0].messageCode, kMessageCustom);
  EXPECT_THAT(spell.episodes[0].items, IsEmpty());
}

// The full response of an unprepared mode: the processor's own error first, then a general one.
// The text that the processor stores as the error's value under kMessageCustom appears here as the
// Message, with an empty Value.
const char* const kNotInitialised =
    R"({"Success":false,"Errors":[)"
    R"({"Field":"PLUGIN","Message":"Renal Processor has not been initalised","Value":"","Index":""},)"
    R"({"Field":"PLUGIN","Message":"Internal grouping processor error","Value":"","Index":""}],)"
    R"("Episodes":[{"Id":"1","Success":false}]})";

// A preparation that fails, also after one that succeeded, leaves the mode
// refusing requests rather than grouping against tables that are gone.
TEST(RenalProcessorTest, PreparingAgain) {
  GroupingHarness harness(RenalTables());
  const std::string request = OneEpisode("NRD", Record("HD"));
  ASSERT_EQ(harness.group(request), OneEpisodeResponse(true, true, R"(,"HRG":"LD02A")"));

  // Puts the only row under another hierarchy name, so the Renal hierarchy is missing.
  harness.prepare(RenalTables(kApproachAndSite, "Other,RenalMod,HD,TRUE,LD02A,,TRUE,\n"));
  EXPECT_FALSE(harness.prepared("NRD"));
  EXPECT_EQ(harness.group(request), kNotInitialised);

  // Returns to a prepared state first; otherwise the next failure could pass merely because the
  // mode was still unprepared.
  harness.prepare(RenalTables());
  // An evaluator that cannot prepare leaves the step unbound too.
  harness.prepare(RenalTables("Approach,Y751,0\n"));
  EXPECT_FALSE(harness.prepared("NRD"));
  EXPECT_EQ(harness.group(request), kNotInitialised);

  // Preparing twice must not double the field lists checked below, and the same request must give
  // LD02A again.
  harness.prepare(RenalTables());
  harness.prepare(RenalTables());
  ASSERT_TRUE(harness.prepared("NRD"));
  IModeProcessor& renal = harness.mode("NRD");
  EXPECT_THAT(renal.InputEpisodeFields(),
              ElementsAre("RenalMod", "RenalSite", "RenalAccess", "HBV", "HCV", "HIV", "Age"));
  EXPECT_THAT(renal.OutputEpisodeFields(), ElementsAre("HRG"));
  EXPECT_THAT(renal.InputSpellFields(), IsEmpty());
  EXPECT_THAT(renal.OutputSpellFields(), IsEmpty());
  EXPECT_EQ(harness.group(request), OneEpisodeResponse(true, true, R"(,"HRG":"LD02A")"));
}

}  // namespace
}  // namespace talvik::test
