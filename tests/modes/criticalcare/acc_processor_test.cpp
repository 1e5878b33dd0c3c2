// Adult critical care grouped through the processor with the demonstration
// tables: period days and their flags, replacements, unit functions, UZ13.
#include "modes/criticalcare/acc_processor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "plugin/processor.h"
#include "support/grouped_response.h"
#include "support/table_fixture.h"

namespace talvik {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One processor prepared with the demonstration tables, shared by every test.
class ACCDemoTest : public ::testing::Test {
 protected:
  // GoogleTest runs this once per test suite, and ACCResponseTest inherits it for each of its
  // instantiations, so the shared pointer is filled and released several times in one run. The
  // result of Prepare is not looked at here; SetUp reads it back through lastPrepare.
  static void SetUpTestSuite() {
    processor_ = new Processor();
    processor_->Prepare(TALVIK_DEMO_TABLES);
  }
  // Deletes the suite's processor before the next suite assigns a new one to the same static
  // pointer; without this, each further suite would leak its predecessor.
  static void TearDownTestSuite() {
    delete processor_;
    processor_ = nullptr;
  }

  // Runs before each test. A fatal assertion here makes GoogleTest skip the test body, so a table
  // or preparation problem is reported as such and not as a wrong grouping.
  void SetUp() override {
    const PrepareReport& report = processor_->lastPrepare();
    ASSERT_TRUE(report.loaded) << report.loaderMessage;
    ASSERT_EQ(std::count(report.failedModes.begin(), report.failedModes.end(), "ACC"), 0);
    // Mode() dereferences this pointer without a check of its own, so the tests rely on this
    // assertion.
    ASSERT_NE(processor_->mode("ACC"), nullptr);
  }

  static std::string Group(const std::string& request) {
    return test::Respond(*processor_, request);
  }

  // A one-episode ACC request and the response the episode should produce.
  static std::string Request(const std::string& episode, const std::string& extra = "") {
    // The text is joined without escaping. The episode members follow a comma, so they must not be
    // empty, while extra lands after the spell's closing brace as further top-level members and
    // must bring its own leading comma, as in ,"ExtraEpisodeItems":["ACCDays"].
    return R"({"Group":"ACC","Spell":{"Id":"S","Episodes":[{"Id":"1",)" + episode + "}]}" + extra +
           "}";
  }

  static IModeProcessor& Mode() { return *processor_->mode("ACC"); }

  static Processor* processor_;
};

Processor* ACCDemoTest::processor_ = nullptr;

// One row of the response tables: the members sent for a single episode and the exact text
// expected back. Since the text is compared whole, a member left out of the result, such as Flag
// or HRG, must also be absent from the response.
struct ResponseCase {
  const char* what;
  std::string episode;  // the episode's members, without the Id
  std::string result;   // what follows the episode's Id in the response
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ResponseCase. Without it a failing case would be listed as raw bytes and not by its description.
void PrintTo(const ResponseCase& c, std::ostream* os) { *os << c.what; }

class ACCResponseTest : public ACCDemoTest, public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(ACCResponseTest, GroupsTheEpisode) {
  const ResponseCase& c = GetParam();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  // With one episode in the spell, the spell's Success must equal the episode's, and the expected
  // outer value is taken from the case itself.
  const bool ok = c.result.rfind(R"("Success":true)", 0) == 0;
  EXPECT_EQ(Group(Request(c.episode)), std::string(R"({"Success":)") + (ok ? "true" : "false") +
                                           R"(,"Id":"S","Episodes":[{"Id":"1",)" + c.result + "}]}")
      << c.what;
}

// Unit function 01 with no day counts groups to XC07Z, so these cases show the
// dates alone.
std::string Period(const std::string& start, const std::string& discharge,
                   const std::string& unit = "01") {
  // Both dates are written even when empty, which sends an empty item. A case that needs an item
  // to be absent has to spell out its members instead, as the one named "no dates" does.
  return R"("ACC_CCUF":")" + unit + R"(","CC_Start_Date":")" + start +
         R"(","CC_Discharge_Date":")" + discharge + R"(")";
}

// The period counts both end days: 20210401 to 20210405 gives 5, and 20200228 to 20200301 gives 3
// because 29 February 2020 lies between. A missing date, an impossible one, a year before 1583 or
// after 4999, or a discharge before the start gives -1 with Flag F, yet the episode still succeeds
// and groups. Text of another form, such as 2021-04-01 or ABCDEFGH, gives 1 and no flag, so it is
// not handled like an empty date.
INSTANTIATE_TEST_SUITE_P(
    Dates, ACCResponseTest,
    ::testing::Values(
        ResponseCase{"one day", Period("20210401", "20210401"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"1")"},
        ResponseCase{"five days", Period("20210401", "20210405"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"5")"},
        ResponseCase{"over the new year", Period("20211231", "20220101"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"2")"},
        ResponseCase{"separators: read as the same day", Period("2021-04-01", "2021-04-05"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"1")"},
        ResponseCase{"a discharge of nine characters", Period("20210401", "202104050"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"1")"},
        ResponseCase{"leap day", Period("20200228", "20200301"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"3")"},
        ResponseCase{"leap day of a fourth century", Period("20000229", "20000229"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"1")"},
        ResponseCase{"29 February outside a leap year", Period("20210228", "20210229"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"-1","Flag":"F")"},
        ResponseCase{"29 February 1900", Period("19000229", "19000301"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"-1","Flag":"F")"},
        ResponseCase{"before 1583", Period("15821231", "15830101"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"-1","Flag":"F")"},
        ResponseCase{"first day of 1583", Period("15830101", "15830101"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"1")"},
        ResponseCase{"after 4999", Period("49991231", "50000101"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"-1","Flag":"F")"},
        ResponseCase{"discharge before start", Period("20210405", "20210401"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"-1","Flag":"F")"},
        ResponseCase{"empty start", Period("", "20210401"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"-1","Flag":"F")"},
        ResponseCase{"no dates", R"("ACC_CCUF":"01")",
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"-1","Flag":"F")"},
        ResponseCase{"dates that are not numbers", Period("ABCDEFGH", "20210405"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"1")"}));

// Four days, 20210401 to 20210404, with the day counts given.
std::string FourDays(const std::string& counts, const std::string& unit = "01") {
  // The comma is added only when there are counts to follow, so an empty argument still leaves
  // valid JSON.
  return Period("20210401", "20210404", unit) + (counts.empty() ? "" : "," + counts);
}

// The flag comes from sums compared with strict limits. Against a period of 4, CCL2D + CCL3D = 2 +
// 2 passes and 3 + 2 = 5 sets F. BRSD + ARSD is held against the level days too: 2 + 1 = 3 over 2
// sets F although it is below 4, while 1 + 1 = 2 over 2 does not. A rule that fires overwrites the
// request's own Flag; otherwise that value is kept. The flag never changes Success here.
INSTANTIATE_TEST_SUITE_P(
    DayCounts, ACCResponseTest,
    ::testing::Values(
        ResponseCase{"level days fill the period", FourDays(R"("CCL2D":"2","CCL3D":"2")"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"4")"},
        ResponseCase{"level days exceed the period", FourDays(R"("CCL2D":"3","CCL3D":"2")"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"4","Flag":"F")"},
        ResponseCase{"respiratory days exceed the period",
                     FourDays(R"("BRSD":"3","ARSD":"2","CCL2D":"2","CCL3D":"3")"),
                     R"("Success":true,"HRG":"XC05Z","Calc_CC_Days":"4","Flag":"F")"},
        ResponseCase{"respiratory days exceed the level days",
                     FourDays(R"("BRSD":"2","ARSD":"1","CCL2D":"2")"),
                     R"("Success":true,"HRG":"XC05Z","Calc_CC_Days":"4","Flag":"F")"},
        ResponseCase{"respiratory days equal the level days",
                     FourDays(R"("BRSD":"1","ARSD":"1","CCL2D":"2")"),
                     R"("Success":true,"HRG":"XC05Z","Calc_CC_Days":"4")"},
        ResponseCase{"a flag given by the request stays when nothing fires",
                     FourDays(R"("Flag":"X")"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"4","Flag":"X")"},
        ResponseCase{"a flag given by the request becomes F", FourDays(R"("Flag":"X","CCL3D":"5")"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"4","Flag":"F")"}));

// The HRG follows from how many support items have a non-zero count, not from how large the counts
// are: RSD 3 with LSD 1 is two organs and gives XC05Z. BCSD and ACSD count separately. One item
// alone depends on which it is: ARSD gives XC05Z, BRSD gives XC06Z. The level days are chosen to
// keep the flag rules quiet, so no expected text has a Flag.
INSTANTIATE_TEST_SUITE_P(
    OrganSupport, ACCResponseTest,
    ::testing::Values(
        ResponseCase{"six organs",
                     FourDays(R"("BCSD":"1","ACSD":"1","BRSD":"1","ARSD":"1",)"
                              R"("RSD":"1","NSD":"1","CCL3D":"4")"),
                     R"("Success":true,"HRG":"XC01Z","Calc_CC_Days":"4")"},
        ResponseCase{"five organs",
                     FourDays(R"("BCSD":"1","ACSD":"1","RSD":"1","NSD":"1",)"
                              R"("LSD":"2")"),
                     R"("Success":true,"HRG":"XC02Z","Calc_CC_Days":"4")"},
        ResponseCase{"four organs", FourDays(R"("BCSD":"1","RSD":"1","DSD":"1","LSD":"2")"),
                     R"("Success":true,"HRG":"XC03Z","Calc_CC_Days":"4")"},
        ResponseCase{"three organs, zero counts not counted",
                     FourDays(R"("BCSD":"1","ACSD":"0","RSD":"1","NSD":"0","DSD":"1")"),
                     R"("Success":true,"HRG":"XC04Z","Calc_CC_Days":"4")"},
        ResponseCase{"two organs", FourDays(R"("RSD":"3","LSD":"1")"),
                     R"("Success":true,"HRG":"XC05Z","Calc_CC_Days":"4")"},
        ResponseCase{"advanced respiratory support alone", FourDays(R"("ARSD":"2","CCL3D":"2")"),
                     R"("Success":true,"HRG":"XC05Z","Calc_CC_Days":"4")"},
        ResponseCase{"basic respiratory support alone", FourDays(R"("BRSD":"2","CCL2D":"2")"),
                     R"("Success":true,"HRG":"XC06Z","Calc_CC_Days":"4")"},
        ResponseCase{"level days alone", FourDays(R"("CCL2D":"1","CCL3D":"3")"),
                     R"("Success":true,"HRG":"XC07Z","Calc_CC_Days":"4")"}));

// A failed validation gives HRG UZ01Z, but Calc_CC_Days is still derived. The missing Flag shows
// the replacement by 0: a CCL3D of "9 days" taken as 9 would exceed the 4 days. Unit function 90
// passes validation and matches no group, so it succeeds without any HRG. Units 04 and 05 also
// pass validation but fail in grouping, which reports UZ13 as the message on ACC_CCUF while the
// HRG stays UZ01Z.
INSTANTIATE_TEST_SUITE_P(
    Validation, ACCResponseTest,
    ::testing::Values(
        ResponseCase{"unit function not in the list", FourDays("", "99"),
                     R"("Success":false,"Errors":[{"Field":"ACC_CCUF","Message":"is invalid",)"
                     R"("Value":"99","Index":""}],"HRG":"UZ01Z","Calc_CC_Days":"4")"},
        ResponseCase{"unit function without its leading zero", FourDays("", "1"),
                     R"("Success":false,"Errors":[{"Field":"ACC_CCUF","Message":"is invalid",)"
                     R"("Value":"1","Index":""}],"HRG":"UZ01Z","Calc_CC_Days":"4")"},
        ResponseCase{"unit function absent",
                     R"("CC_Start_Date":"20210401","CC_Discharge_Date":"20210401")",
                     R"("Success":false,"Errors":[{"Field":"ACC_CCUF","Message":"is blank",)"
                     R"("Value":"","Index":""}],"HRG":"UZ01Z","Calc_CC_Days":"1")"},
        ResponseCase{"unit function listed but not grouped", FourDays("", "90"),
                     R"("Success":true,"Calc_CC_Days":"4")"},
        ResponseCase{"invalid respiratory days are replaced by 0 before the flag test",
                     FourDays(R"("BRSD":"2x")"),
                     R"("Success":false,"Errors":[{"Field":"BRSD","Message":"is invalid",)"
                     R"("Value":"2x","Index":""}],"HRG":"UZ01Z","Calc_CC_Days":"4")"},
        ResponseCase{"invalid level days are replaced by 0 before the flag test",
                     FourDays(R"("CCL3D":"9 days")"),
                     R"("Success":false,"Errors":[{"Field":"CCL3D","Message":"is invalid",)"
                     R"("Value":"9 days","Index":""}],"HRG":"UZ01Z","Calc_CC_Days":"4")"},
        ResponseCase{"invalid support days without a replacement", FourDays(R"("BCSD":"-1")"),
                     R"("Success":false,"Errors":[{"Field":"BCSD","Message":"is invalid",)"
                     R"("Value":"-1","Index":""}],"HRG":"UZ01Z","Calc_CC_Days":"4")"},
        ResponseCase{"day counts past the list", FourDays(R"("NSD":"1000","DSD":"1")"),
                     R"("Success":false,"Errors":[{"Field":"NSD","Message":"is invalid",)"
                     R"("Value":"1000","Index":""}],"HRG":"UZ01Z","Calc_CC_Days":"4")"},
        ResponseCase{"every error in rule order", FourDays(R"("ARSD":"a","LSD":"b")", ""),
                     R"("Success":false,"Errors":[{"Field":"ACC_CCUF","Message":"is blank",)"
                     R"("Value":"","Index":""},{"Field":"ARSD","Message":"is invalid",)"
                     R"("Value":"a","Index":""},{"Field":"LSD","Message":"is invalid",)"
                     R"("Value":"b","Index":""}],"HRG":"UZ01Z","Calc_CC_Days":"4")"},
        ResponseCase{"paediatric unit: UZ13", FourDays(R"("BCSD":"1")", "04"),
                     R"("Success":false,"Errors":[{"Field":"ACC_CCUF",)"
                     R"("Message":"UZ13 - ACC grouping error","Value":"04","Index":""}],)"
                     R"("HRG":"UZ01Z","Calc_CC_Days":"4")"},
        ResponseCase{"neonatal unit: UZ13 with a flag", Period("20210405", "20210401", "05"),
                     R"("Success":false,"Errors":[{"Field":"ACC_CCUF",)"
                     R"("Message":"UZ13 - ACC grouping error","Value":"05","Index":""}],)"
                     R"("HRG":"UZ01Z","Calc_CC_Days":"-1","Flag":"F")"}));

TEST_F(ACCDemoTest, EmptySpellSucceeds) {
  EXPECT_EQ(Group(R"({"Group":"ACC","Spell":{"Id":"S"}})"),
            R"({"Success":true,"Id":"S","Episodes":[]})");
  // The same case on the record itself, since the JSON text would not show items or errors left at
  // spell level.
  SpellRecord spell;
  EXPECT_TRUE(Mode().Process(spell));
  EXPECT_TRUE(spell.success);
  EXPECT_THAT(spell.items, IsEmpty());
  EXPECT_THAT(spell.errors, IsEmpty());
}

// ACCDays holds one slot per day count in the order BCSD, ACSD, BRSD, ARSD, RSD, NSD, DSD, LSD,
// CCL2D, CCL3D, with an empty string for an absent item. The slots are positional, so NSD is found
// at index 5 and CCL3D at index 9. BRSD appears as its replacement 0, while the error keeps the
// original 2x. The array is filled even though the episode fails, and it is returned only because
// ExtraEpisodeItems asks for it.
TEST_F(ACCDemoTest, DayCountsReachTheRulesInOrder) {
  EXPECT_EQ(Group(Request(FourDays(R"("BCSD":"1","BRSD":"2x","NSD":"3","CCL3D":"4")"),
                          R"(,"ExtraEpisodeItems":["ACCDays"])")),
            R"({"Success":false,"Id":"S","Episodes":[{"Id":"1","Success":false,"Errors":)"
            R"([{"Field":"BRSD","Message":"is invalid","Value":"2x","Index":""}],)"
            R"("HRG":"UZ01Z","Calc_CC_Days":"4",)"
            R"("ACCDays":["1","","0","","","3","","","","4"]}]})");
}

// Process appends its ten slots to whatever ACCDays already holds and does not clear it first.
// Starting from one entry, the first run gives 1 + 10 = 11 and the second 21, so anything reading
// by position must allow for earlier contents.
TEST_F(ACCDemoTest, ACCDaysGrowsByTenEveryTime) {
  SpellRecord spell;
  spell.episodes.emplace_back();
  EpisodeRecord& episode = spell.episodes[0];
  episode.setItem("ACC_CCUF", "01");
  episode.setItem("RSD", "2");
  episode.array("ACCDays") = {"9"};
  ASSERT_TRUE(Mode().Process(spell));
  // The existing "9" moves each slot up by one, so RSD, fifth of the day counts, sits at index 5.
  EXPECT_THAT(*episode.findArray("ACCDays"),
              ElementsAre("9", "", "", "", "", "2", "", "", "", "", ""));
  ASSERT_TRUE(Mode().Process(spell));
  EXPECT_EQ(episode.findArray("ACCDays")->size(), 21u);
}

// The failure of episode 2 does not stop episode 3 from being grouped, and it turns only the
// spell's Success to false. No episode has dates, hence -1 and Flag F on each, the successful ones
// included.
TEST_F(ACCDemoTest, EveryEpisodeIsGroupedAndOneFailureFailsTheSpell) {
  EXPECT_EQ(Group(R"({"Group":"ACC","Spell":{"Id":"S","Episodes":[)"
                  R"({"Id":"1","ACC_CCUF":"02","RSD":"1"},{"Id":"2","ACC_CCUF":"04"},)"
                  R"({"Id":"3","ACC_CCUF":"03","LSD":"1","DSD":"2"}]}})"),
            R"({"Success":false,"Id":"S","Episodes":[)"
            R"({"Id":"1","Success":true,"HRG":"XC06Z","Calc_CC_Days":"-1","Flag":"F"},)"
            R"({"Id":"2","Success":false,"Errors":[{"Field":"ACC_CCUF",)"
            R"("Message":"UZ13 - ACC grouping error","Value":"04","Index":""}],)"
            R"("HRG":"UZ01Z","Calc_CC_Days":"-1","Flag":"F"},)"
            R"({"Id":"3","Success":true,"HRG":"XC05Z","Calc_CC_Days":"-1","Flag":"F"}]})");
}

TEST_F(ACCDemoTest, PublishesItsConstantsAndFieldLists) {
  IModeProcessor& mode = Mode();
  EXPECT_STREQ(mode.Name(), "ACC");
  EXPECT_STREQ(mode.Description(), "Adult Critical Care (ACC)");
  // This is a published figure that Process does not enforce: the three-episode spell in the test
  // above is grouped whole.
  EXPECT_EQ(mode.MaxEpisodes(), 1);
  EXPECT_TRUE(mode.HideSpellOutput());
  EXPECT_THAT(mode.OutputSpellFields(), IsEmpty());
  EXPECT_THAT(mode.InputSpellFields(), IsEmpty());
  EXPECT_THAT(mode.OutputEpisodeFields(), ElementsAre("HRG", "Calc_CC_Days", "Flag"));
  // The order matters as well as the names, since ElementsAre compares position by position.
  EXPECT_THAT(mode.InputEpisodeFields(),
              ElementsAre("ACC_CCUF", "BCSD", "ACSD", "BRSD", "ARSD", "RSD", "NSD", "DSD", "LSD",
                          "CCL2D", "CCL3D", "CC_Start_Date", "CC_Discharge_Date"));
}

// Small table sets for preparing the mode on its own.
test::PlainTables AccTables(bool withApproach, bool withHierarchy) {
  test::PlainTables tables;
  // Only 01 and 02 are valid unit functions in these tables, which lets the test below use 03 as
  // an invalid one.
  tables.validationLists = "ACC_CCUF,01\nACC_CCUF,02\n";
  tables.lists = withApproach ? "Approach,Y751,0\nSite,Z941,0\n" : "Site,Z941,0\n";
  tables.ruleDefs = "TRUE,True,,,,,\n";
  // This row refers to the TRUE rule defined just above and yields XC07Z for unit function 01.
  // Without it the triggers stay empty and the mode has no hierarchy to prepare.
  if (withHierarchy) tables.triggers = "ACC1,ACC_CCUF,01,TRUE,XC07Z,none,TRUE,\n";
  return tables;
}

// Describes what the second preparation is given; a false member leaves that table content out so
// that Prepare fails.
struct ReprepareCase {
  const char* what;
  bool withApproach;
  bool withHierarchy;
};

void PrintTo(const ReprepareCase& c, std::ostream* os) { *os << c.what; }

// Does not build on ACCDemoTest, because each case needs a mode of its own that it can prepare
// twice with different tables.
class ACCReprepareTest : public ::testing::TestWithParam<ReprepareCase> {};

// A preparation that fails keeps nothing bound to the tables of an earlier one:
// those may be gone by the time the next request comes.
TEST_P(ACCReprepareTest, FailedPreparationForgetsTheEarlierTables) {
  const ReprepareCase& c = GetParam();
  ACCProcessor mode;
  // Kept alive, so that grouping through a stale binding would show as an HRG.
  std::unique_ptr<ReferenceData> first = test::LoadTables(AccTables(true, true));
  {
    // Proves that the mode really groups with the first tables. Without this step, the missing HRG
    // further down could also come from tables that never grouped anything.
    ASSERT_TRUE(mode.Prepare(*first));
    SpellRecord spell;
    spell.episodes.emplace_back().setItem("ACC_CCUF", "01");
    ASSERT_TRUE(mode.Process(spell));
    EXPECT_EQ(spell.episodes[0].itemOrEmpty("HRG"), "XC07Z");
  }
  std::unique_ptr<ReferenceData> second =
      test::LoadTables(AccTables(c.withApproach, c.withHierarchy));
  EXPECT_FALSE(mode.Prepare(*second)) << c.what;

  SpellRecord spell;
  spell.episodes.emplace_back().setItem("ACC_CCUF", "01");
  spell.episodes.emplace_back().setItem("ACC_CCUF", "03");
  // Process returns true although the second episode fails validation; the outcome is read from
  // the episodes, not from the return value.
  ASSERT_TRUE(mode.Process(spell));
  // Validation runs against the new tables; grouping does not run at all.
  EXPECT_TRUE(spell.episodes[0].success) << c.what;
  // A null result means that the item was never set, which an empty string would not prove.
  EXPECT_EQ(spell.episodes[0].findItem("HRG"), nullptr) << c.what;
  // Fatal on purpose, because the next line indexes the first error.
  ASSERT_EQ(spell.episodes[1].errors.size(), 1u) << c.what;
  EXPECT_EQ(spell.episodes[1].errors[0].messageCode, kMessageInvalid) << c.what;
  EXPECT_EQ(spell.episodes[1].itemOrEmpty("HRG"), "UZ01Z") << c.what;
  // The lists of the last successful preparation stay, once.
  EXPECT_EQ(mode.InputEpisodeFields().size(), 13u) << c.what;
}

// Each case removes one thing only, so either failure alone must be enough to drop the earlier
// binding: first the Approach list is absent with the hierarchy present, then the other way round.
INSTANTIATE_TEST_SUITE_P(Cases, ACCReprepareTest,
                         ::testing::Values(ReprepareCase{"rule evaluator fails", false, true},
                                           ReprepareCase{"hierarchy missing", true, false}));

// Preparing must replace the field lists and not append to them; appending would give 6 and 26
// entries here in place of 3 and 13.
TEST(ACCPreparationTest, PreparingAgainDoesNotRepeatTheFieldLists) {
  Processor processor;
  processor.Prepare(TALVIK_DEMO_TABLES);
  processor.Prepare(TALVIK_DEMO_TABLES);
  IModeProcessor* mode = processor.mode("ACC");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->OutputEpisodeFields().size(), 3u);
  EXPECT_EQ(mode->InputEpisodeFields().size(), 13u);
}

// Without tables there is neither validation nor grouping, so the unlisted unit function raises no
// error and no HRG is set. The derived values need no tables: 20210401 to 20210402 is 2 days,
// CCL2D of 2 does not exceed that, so no Flag appears, and ACCDays gets its ten slots.
TEST(ACCPreparationTest, UnpreparedModeStillDerivesTheDays) {
  ACCProcessor mode;
  // The field lists are filled by Prepare and not by the constructor, so they are empty at this
  // point.
  EXPECT_THAT(mode.OutputEpisodeFields(), IsEmpty());
  SpellRecord spell;
  spell.episodes.emplace_back();
  EpisodeRecord& episode = spell.episodes[0];
  episode.setItem("ACC_CCUF", "not validated");
  episode.setItem("CCL2D", "2");
  episode.setItem("CC_Start_Date", "20210401");
  episode.setItem("CC_Discharge_Date", "20210402");
  EXPECT_TRUE(mode.Process(spell));
  EXPECT_TRUE(spell.success);
  EXPECT_TRUE(episode.success);
  EXPECT_THAT(episode.errors, IsEmpty());
  EXPECT_EQ(episode.findItem("HRG"), nullptr);
  EXPECT_EQ(episode.itemOrEmpty("Calc_CC_Days"), "2");
  EXPECT_EQ(episode.findItem("Flag"), nullptr);
  EXPECT_EQ(episode.findArray("ACCDays")->size(), 10u);
}

}  // namespace
}  // namespace talvik
