// Emergency medicine grouped through the processor with purpose-built tables:
// the fill-in codes, the lowest HRG over every investigation and treatment pair,
// the patient-group replacement, errors, and preparing again.
#include "modes/other/em_processor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "grouping_harness.h"

namespace talvik::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Feeds one-episode requests through a prepared processor and compares the whole JSON answer, so a
// changed member, order or success flag fails a case. Nearly every trigger row built here has its
// own HRG, which lets the expected text show which row acted. The parameterised cases share a
// harness and first assert that EM prepared, since grouping results mean little otherwise. The
// single tests after them build their own harness, because some read the record directly, break
// the tables or prepare again.
PlainTables EmTables() {
  PlainTables t;
  // Only listed values pass validation, so the gaps matter: investigation 7, patient group 40 and
  // age 7 are left out for the tests that need a value outside the lists.
  t.validationLists =
      "Invest,01\nInvest,02\nInvest,03\nInvest,24\n"
      "Treat,01\nTreat,02\nTreat,03\nTreat,99\n"
      "Age,5\nAge,40\n"
      "AEPatGroup,10\nAEPatGroup,20\nAEPatGroup,30\n";
  // Age 5 is the only member of EM_YOUNG, so rows guarded by that rule hold at age 5 and fail at
  // age 40.
  t.lists = std::string(kApproachAndSite) + "EM_YOUNG,5,1\n";
  t.ruleDefs = "TRUE,True,,,,,\nEM_YOUNG,DataItemInList,Age,1,1,,EM_YOUNG\n";
  // Two pairs share VB03Z to create a tie, and 24 with 99 has no row at all. The accented code is
  // split into two literals because a hex escape takes in every hex digit after it, so the 0 and 1
  // of "01Z" would otherwise join the \x89.
  t.triggers =
      "EM,Combination,I 01+T 01,TRUE,VB05Z,,TRUE,\n"
      "EM,Combination,I 01+T 02,TRUE,VB03Z,,TRUE,\n"
      "EM,Combination,I 02+T 01,TRUE,VB03Z,,TRUE,\n"
      "EM,Combination,I 02+T 02,TRUE,VB07Z,,TRUE,\n"
      "EM,Combination,I 02+T 03,TRUE,VB0,,TRUE,\n"
      "EM,Combination,I 24+T 01,TRUE,VB09Z,,TRUE,\n"
      "EM,Combination,I 01+T 99,TRUE,VB08Z,,TRUE,\n"
      "EM,Combination,I 03+T 03,EM_YOUNG,VB01Z,,TRUE,\n"
      "EM,Combination,I 03+T 01,TRUE,V\xC3\x89"
      "01Z,,TRUE,\n"
      "EM,Combination,I 03+T 02,TRUE,VZ99Z,,TRUE,\n"
      "EM,AEPatGroup,10,TRUE,VB11Z,,TRUE,\n"
      "EM,AEPatGroup,20,TRUE,UZ01Z,,TRUE,\n"
      "EM,AEPatGroup,30,EM_YOUNG,VB02Z,,TRUE,\n";
  return t;
}

struct EMCase {
  const char* what;
  std::string episode;  // the episode's members besides its Id
  bool success;
  std::string result;  // what follows the episode's "Success"
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of the struct's raw bytes.
void PrintTo(const EMCase& c, std::ostream* out) { *out << c.what; }

// Loading the tables is shared, not repeated for each case. Each instantiation below is a suite of
// its own to GoogleTest, so the harness is built and deleted once per instantiation, and cases
// must not prepare it again.
class EMResponseTest : public ::testing::TestWithParam<EMCase> {
 protected:
  static void SetUpTestSuite() { harness_ = new GroupingHarness(EmTables()); }
  static void TearDownTestSuite() {
    delete harness_;
    harness_ = nullptr;
  }
  static GroupingHarness* harness_;
};

GroupingHarness* EMResponseTest::harness_ = nullptr;

TEST_P(EMResponseTest, GroupsTheEpisode) {
  const EMCase& c = GetParam();
  ASSERT_TRUE(harness_->prepared("EM"));
  // Invest and Treat are requested as extra items so that the filled-in codes show in the answer.
  // With a single episode the spell's success equals the episode's, hence the same flag twice.
  EXPECT_EQ(
      harness_->group(OneEpisode("EM", c.episode, R"(,"ExtraEpisodeItems":["Invest","Treat"])")),
      OneEpisodeResponse(c.success, c.success, c.result))
      << c.what;
}

// Begins with a comma because it is spliced in right after the "Success" member. A blank list
// reports index 0, whereas a blank single field such as Age reports an empty index.
const char* const kBlankLists =
    R"(,"Errors":[{"Field":"Invest","Message":"is blank","Value":"","Index":"0"},)"
    R"({"Field":"Treat","Message":"is blank","Value":"","Index":"0"}])";

// A fill-in happens only when the other list has something: 01 alone becomes 01 with 99 and gives
// VB08Z, and treatment 01 alone becomes 24 with 01 and gives VB09Z. With both lists absent or
// empty nothing is added and both are reported blank. A list holding one blank code counts as
// present, so treatment still gets 99, but no pair matches and the episode fails without an Errors
// member.
INSTANTIATE_TEST_SUITE_P(
    FillIns, EMResponseTest,
    ::testing::Values(EMCase{"no treatment: 99 is added", R"("Age":"40","Invest":["01"])", true,
                             R"(,"HRG":"VB08Z","Invest":["01"],"Treat":["99"])"},
                      EMCase{"no investigation: 24 is added", R"("Age":"40","Treat":["01"])", true,
                             R"(,"HRG":"VB09Z","Invest":["24"],"Treat":["01"])"},
                      EMCase{"neither list", R"("Age":"40")", false,
                             std::string(kBlankLists) + R"(,"HRG":"UZ01Z","Invest":[],"Treat":[])"},
                      EMCase{"both lists given empty", R"("Age":"40","Invest":[],"Treat":[])",
                             false,
                             std::string(kBlankLists) + R"(,"HRG":"UZ01Z","Invest":[],"Treat":[])"},
                      EMCase{"a list of one empty code is not empty", R"("Age":"40","Invest":[""])",
                             false, R"(,"HRG":"UZ01Z","Invest":[""],"Treat":["99"])"}));

// The first case compares VB07Z, VB03Z, VB03Z and VB05Z and keeps VB03Z. VB0 beats VB03Z as its
// prefix. In the byte case the second bytes are 0xC3 and 'Z' (0x5A): unsigned, 195 is above 90 and
// VZ99Z wins, while a signed char would make 0xC3 negative and reverse the result. An HRG sent by
// the host joins the comparison, so VB04Z survives against VB05Z but VB06Z does not.
INSTANTIATE_TEST_SUITE_P(
    Pairs, EMResponseTest,
    ::testing::Values(
        EMCase{"the lowest over all four pairs",
               R"("Age":"40","Invest":["02","01"],"Treat":["02","01"])", true,
               R"(,"HRG":"VB03Z","Invest":["02","01"],"Treat":["02","01"])"},
        EMCase{"a prefix sorts first", R"("Age":"40","Invest":["02"],"Treat":["01","03"])", true,
               R"(,"HRG":"VB0","Invest":["02"],"Treat":["01","03"])"},
        EMCase{"bytes compare unsigned", R"("Age":"40","Invest":["03"],"Treat":["01","02"])", true,
               R"(,"HRG":"VZ99Z","Invest":["03"],"Treat":["01","02"])"},
        EMCase{"a pair whose rules hold", R"("Age":"5","Invest":["03"],"Treat":["03"])", true,
               R"(,"HRG":"VB01Z","Invest":["03"],"Treat":["03"])"},
        EMCase{"a pair whose rules fail", R"("Age":"40","Invest":["03"],"Treat":["03"])", false,
               R"(,"HRG":"UZ01Z","Invest":["03"],"Treat":["03"])"},
        EMCase{"a pair with no entry", R"("Age":"40","Invest":["24"],"Treat":["99"])", false,
               R"(,"HRG":"UZ01Z","Invest":["24"],"Treat":["99"])"},
        EMCase{"a host HRG below every pair is kept",
               R"("Age":"40","HRG":"VB04Z","Invest":["01"],"Treat":["01"])", true,
               R"(,"HRG":"VB04Z","Invest":["01"],"Treat":["01"])"},
        EMCase{"a host HRG above a pair is replaced",
               R"("Age":"40","HRG":"VB06Z","Invest":["01"],"Treat":["01"])", true,
               R"(,"HRG":"VB05Z","Invest":["01"],"Treat":["01"])"}));

// The replacement is not a minimum: VB11Z takes the place of the lower VB05Z. It needs an HRG to
// replace, whatever its source. With 03 and 03 at age 40 no pair fires and group 10 is ignored,
// yet the same episode arriving with the host's VB01Z ends as VB11Z.
INSTANTIATE_TEST_SUITE_P(
    PatientGroups, EMResponseTest,
    ::testing::Values(
        EMCase{"replaces the pair's HRG",
               R"("Age":"40","AEPatGroup":"10","Invest":["01"],"Treat":["01"])", true,
               R"(,"HRG":"VB11Z","Invest":["01"],"Treat":["01"])"},
        EMCase{"a UZ01Z row is not taken",
               R"("Age":"40","AEPatGroup":"20","Invest":["01"],"Treat":["01"])", true,
               R"(,"HRG":"VB05Z","Invest":["01"],"Treat":["01"])"},
        EMCase{"rules that hold", R"("Age":"5","AEPatGroup":"30","Invest":["01"],"Treat":["01"])",
               true, R"(,"HRG":"VB02Z","Invest":["01"],"Treat":["01"])"},
        EMCase{"rules that fail", R"("Age":"40","AEPatGroup":"30","Invest":["01"],"Treat":["01"])",
               true, R"(,"HRG":"VB05Z","Invest":["01"],"Treat":["01"])"},
        EMCase{"nothing to replace when no pair fired",
               R"("Age":"40","AEPatGroup":"10","Invest":["03"],"Treat":["03"])", false,
               R"(,"HRG":"UZ01Z","Invest":["03"],"Treat":["03"])"},
        EMCase{"replaces a host HRG",
               R"("Age":"40","HRG":"VB01Z","AEPatGroup":"10","Invest":["03"],"Treat":["03"])", true,
               R"(,"HRG":"VB11Z","Invest":["03"],"Treat":["03"])"}));

// In each case the pair 01 and 01 would have given VB05Z, so UZ01Z shows that any validation error
// stops the grouping. List fields report a zero-based index, so the second investigation is index
// 1.
INSTANTIATE_TEST_SUITE_P(
    Errors, EMResponseTest,
    ::testing::Values(
        EMCase{"blank age", R"("Invest":["01"],"Treat":["01"])", false,
               R"(,"Errors":[{"Field":"Age","Message":"is blank","Value":"","Index":""}],)"
               R"("HRG":"UZ01Z","Invest":["01"],"Treat":["01"])"},
        EMCase{"an investigation outside the list",
               R"("Age":"40","Invest":["01","7"],"Treat":["01"])", false,
               R"(,"Errors":[{"Field":"Invest","Message":"is invalid","Value":"7","Index":"1"}],)"
               R"("HRG":"UZ01Z","Invest":["01","7"],"Treat":["01"])"},
        EMCase{
            "a patient group outside the list",
            R"("Age":"40","AEPatGroup":"40","Invest":["01"],"Treat":["01"])", false,
            R"(,"Errors":[{"Field":"AEPatGroup","Message":"is invalid","Value":"40","Index":""}],)"
            R"("HRG":"UZ01Z","Invest":["01"],"Treat":["01"])"}));

// The pair that gave the HRG is kept on the episode (it is never published).
TEST(EMProcessorTest, RemembersTheFirstPairOfTheLowestHrg) {
  GroupingHarness harness(EmTables());
  SpellRecord spell;
  EpisodeRecord& episode = spell.episodes.emplace_back();
  episode.setItem("Age", "40");
  episode.setItem("AEPatGroup", "10");
  episode.array("Invest") = {"02", "01"};
  episode.array("Treat") = {"02", "01"};
  // Calling the mode directly leaves the record in the test's hands, so items that the response
  // omits can be read.
  ASSERT_TRUE(harness.mode("EM").Process(spell));
  // Group 10 replaces the HRG but not the remembered pair, which still belongs to VB03Z.
  EXPECT_EQ(episode.itemOrEmpty("HRG"), "VB11Z");
  // (02, 01) and (01, 02) both give VB03Z; the first in list order stays.
  EXPECT_EQ(episode.itemOrEmpty("PINV"), "02");
  EXPECT_EQ(episode.itemOrEmpty("PTRE"), "01");
  EXPECT_TRUE(spell.success);
}

TEST(EMProcessorTest, SpellWithoutEpisodesSucceeds) {
  GroupingHarness harness(EmTables());
  EXPECT_EQ(harness.group(R"({"Group":"EM","Spell":{"Id":"S"}})"),
            R"({"Success":true,"Id":"S","Episodes":[]})");
}

TEST(EMProcessorTest, EveryEpisodeIsAnErrorWhenTheHierarchyIsMissing) {
  PlainTables tables = EmTables();
  // Only a patient-group row is left, so there is no Combination hierarchy and the preparation
  // must fail.
  tables.triggers = "EM,AEPatGroup,10,TRUE,VB11Z,,TRUE,\n";
  GroupingHarness harness(tables);
  EXPECT_FALSE(harness.prepared("EM"));
  // Not validated either: the validator is built last. Nor are the field lists
  // filled, so the HRG is asked for.
  EXPECT_EQ(harness.group(OneEpisode("EM", R"("Age":"7","Invest":["01"],"Treat":["01"])",
                                     R"(,"ExtraEpisodeItems":["HRG"])")),
            OneEpisodeResponse(false, false, R"(,"HRG":"UZ01Z")"));
}

// A later preparation that fails leaves nothing of the earlier tables in use,
// and a successful one lists every field once.
TEST(EMProcessorTest, PreparingAgain) {
  GroupingHarness harness(EmTables());
  PlainTables broken = EmTables();
  broken.lists = kApproachAndSite;  // EM_YOUNG is gone...
  broken.ruleDefs = "TRUE,True,,,,,\n";
  broken.triggers = "";  // ... and so is the hierarchy
  harness.prepare(broken);
  // The harness prepares the same mode object again, so anything kept from the first tables would
  // show here.
  EXPECT_FALSE(harness.prepared("EM"));
  // Age 7 is in no list, yet no error appears, so the earlier validation is not in use. Unlike the
  // test above, the HRG is published without being asked for: the output fields of the first
  // preparation still apply.
  EXPECT_EQ(harness.group(OneEpisode("EM", R"("Age":"7","Invest":["01"],"Treat":["01"])")),
            OneEpisodeResponse(false, false, R"(,"HRG":"UZ01Z")"));

  // Two successful preparations in a row would list each field twice if the second only appended.
  harness.prepare(EmTables());
  harness.prepare(EmTables());
  ASSERT_TRUE(harness.prepared("EM"));
  IModeProcessor& em = harness.mode("EM");
  // ElementsAre checks order and count as well, so a repeated field fails.
  EXPECT_THAT(em.InputEpisodeFields(), ElementsAre("Age", "AEPatGroup", "Invest", "Treat"));
  EXPECT_THAT(em.OutputEpisodeFields(), ElementsAre("HRG"));
  EXPECT_THAT(em.InputSpellFields(), IsEmpty());
  EXPECT_THAT(em.OutputSpellFields(), IsEmpty());
  EXPECT_EQ(harness.group(OneEpisode("EM", R"("Age":"40","Invest":["01"],"Treat":["01"])")),
            OneEpisodeResponse(true, true, R"(,"HRG":"VB05Z")"));
}

}  // namespace
}  // namespace talvik::test
