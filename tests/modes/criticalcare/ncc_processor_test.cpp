// Neonatal critical care grouped with the demonstration tables: weight bands,
// the derived codes "99", "09" and "01", date checks, the dominant code and
// its trigger rows (UZ11 and UZ21 errors, other UZ codes), the spell flag and
// what a repeated or failed preparation leaves behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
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

// A day of care on a neonatal intensive care unit that every list accepts and
// that enables no derived code: term, ten days old, 3 kg, discharged later.
const std::vector<Override> kBase = {
    {"CCDate", "20210401"}, {"DISDATE", "20210410"}, {"NCC_CCUF", "01"}, {"Age_days", "10"},
    {"DISMETH", "1"},       {"GestLen", "40"},       {"PerWt", "3.000"}};

// Applies the overrides on top of kBase, so a case names only the items it is about. An override
// of std::nullopt stands for an item the request does not have, as in the "no weight" and "no care
// date" cases. The default code "07" groups to XA03Z with the base items, which is why tests that
// only change items can expect that HRG. Passing std::nullopt for codes means no "CCAC" at all,
// which is a different input from an empty list.
EpisodeRecord Episode(const std::vector<Override>& overrides,
                      std::optional<StringList> codes = StringList{"07"}) {
  return test::Episode(kBase, overrides, std::move(codes));
}

// Groups one episode as a spell of its own and returns it.
EpisodeRecord GroupOne(EpisodeRecord episode) {
  // The spell is local, so its own success flag and errors are gone when the function returns.
  // Tests about the spell build a SpellRecord themselves or go through test::Respond.
  SpellRecord spell;
  spell.episodes.push_back(std::move(episode));
  test::GroupSpell("NCC", spell);
  // The explicit move is needed: front() yields an lvalue inside a local object, not the local
  // itself, so a plain return would copy the record.
  return std::move(spell.episodes.front());
}

// Base of the parameterised fixtures as well, so the preparation check runs before each of their
// cases. The NCCPreparationTest cases stay outside it because they prepare processors of their
// own.
class NCCTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ExpectPrepared("NCC"); }
};

// Weight bands. The episode is ten days old, so no band adds "09" and the
// HRG stays that of code "07".
struct BandCase {
  // Holds the pointer only, so it must refer to something that outlives the registered cases. The
  // string literals used here do; the c_str() of a temporary string would not.
  const char* what;
  std::vector<Override> overrides;
  std::optional<std::string> band;  // nullopt: not written
  // In the form test::Errors renders: field, value, index and message, separated by single blanks.
  // An empty part still leaves its separators, so "PerWt 10  is invalid" has two blanks for the
  // missing index and "PerWt   is blank" has three for a missing value and index. With an index it
  // reads "CCAC 77 0 is invalid".
  std::vector<std::string> errors;
};

// GoogleTest finds this overload through the namespace of the argument, so it has to stay in the
// same namespace as the struct. Without it a failing case would be printed as a dump of the
// object's bytes.
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.what; }

class NCCWeightBandTest : public NCCTest, public ::testing::WithParamInterface<BandCase> {};

// Checks the band, the errors and the effect on grouping together, since a weight that fails to
// band must also keep the episode from being grouped.
TEST_P(NCCWeightBandTest, BandsTheWeight) {
  const BandCase& c = GetParam();
  const EpisodeRecord episode = GroupOne(Episode(c.overrides));
  EXPECT_EQ(Item(episode, "PerWtBand"), c.band) << c.what;
  // ElementsAreArray compares count and order too, so an empty list of expected errors asserts
  // that there are none.
  EXPECT_THAT(Errors(episode), ElementsAreArray(c.errors)) << c.what;
  // An episode with any error ends with UZ01Z. One without keeps XA03Z from code "07", which shows
  // that the band by itself did not change the HRG.
  EXPECT_EQ(Item(episode, "HRG"), c.errors.empty() ? "XA03Z" : "UZ01Z") << c.what;
}

// The weight serves as both case name and input. Kilograms with up to three decimals are compared
// with bands named in grams: "2.000" is 2000 and stays in "0001_2000", while "2.001" is 2001 and
// falls in "2001_9999".
BandCase Band(const char* weight, const char* band) {
  return {weight, {{"PerWt", weight}}, band, {}};
}

// A weight that does not band is its own band and is reported on "PerWt".
BandCase Unbanded(const char* what, const char* weight) {
  // For example, Unbanded("ten kilograms", "10") expects the band "10" and the single error "PerWt
  // 10  is invalid". The two blanks before the message belong to the rendering and must stay.
  return {what, {{"PerWt", weight}}, weight, {std::string("PerWt ") + weight + "  is invalid"}};
}

// The cases sit on both sides of each limit: 0 and 0.001, 2.000 and 2.001, 9.999 and 10. The
// format has limits of its own: "003.5" is read but "0002.5" is not, and "1." and ".5" pass while
// "." alone does not. A band supplied by the request wins even when the weight contradicts it, as
// 1.5 kg with "2001_9999" shows.
INSTANTIATE_TEST_SUITE_P(
    Weights, NCCWeightBandTest,
    ::testing::Values(
        Band("1.5", "0001_2000"), Band("2", "0001_2000"), Band("2.000", "0001_2000"),
        Band("2.001", "2001_9999"), Band("9.999", "2001_9999"), Band("0.001", "0001_2000"),
        Band("003.5", "2001_9999"), Band("1.", "0001_2000"), Band(".5", "0001_2000"),
        Unbanded("ten kilograms", "10"), Unbanded("ten kilograms with a fraction", "10.000"),
        Unbanded("nothing", "0"), Unbanded("nothing, in grams", "0.000"),
        Unbanded("four digits before the point", "1234"),
        Unbanded("four digits before the point, with zeros", "0002.5"),
        Unbanded("four digits after the point", "1.2345"), Unbanded("two points", "1.2.3"),
        Unbanded("a point alone", "."), Unbanded("a sign", "-1.5"),
        Unbanded("a decimal comma", "1,5"), Unbanded("blanks", " 1.5"),
        Unbanded("an exponent", "1e0"),
        BandCase{"an empty weight is an empty band", {{"PerWt", ""}}, "", {"PerWt   is blank"}},
        BandCase{"no weight, no band", {{"PerWt", std::nullopt}}, "", {"PerWt   is blank"}},
        BandCase{"a band given by the request stays",
                 {{"PerWt", "1.5"}, {"PerWtBand", "2001_9999"}},
                 "2001_9999",
                 {}},
        BandCase{"a band given without a weight stays",
                 {{"PerWt", std::nullopt}, {"PerWtBand", "0001_2000"}},
                 "0001_2000",
                 {}}));

// The derived codes, and the HRG of the code that then dominates.
struct DerivedCase {
  const char* what;
  std::vector<Override> overrides;
  // std::nullopt leaves "CCAC" out of the episode, an empty list sends it without codes. Both have
  // to end with "99".
  std::optional<StringList> codes;
  // The whole list after grouping: the codes of the request in their own order, followed by
  // whatever was derived.
  StringList expected;
  // std::nullopt where no code becomes dominant and therefore no HRG is written, as for a list
  // that holds only an empty code.
  std::optional<std::string> hrg;
};

void PrintTo(const DerivedCase& c, std::ostream* os) { *os << c.what; }

class NCCDerivedCodesTest : public NCCTest, public ::testing::WithParamInterface<DerivedCase> {};

TEST_P(NCCDerivedCodesTest, AppendsInOrder) {
  const DerivedCase& c = GetParam();
  const EpisodeRecord episode = GroupOne(Episode(c.overrides, c.codes));
  // The complete list is compared because the HRG alone can hide a missing code. Codes "08" and
  // "03" on unit "14" already group to XA01Z without a derived "01", so only the list tells that
  // case from the one on unit "13".
  EXPECT_THAT(episode.arrays.at("CCAC"), ElementsAreArray(c.expected)) << c.what;
  EXPECT_EQ(Item(episode, "HRG"), c.hrg) << c.what;
}

// Code "08" alone groups to XA04Z; a derived "09" outranks it (XA03Z), "01"
// outranks both (XA01Z).
const StringList kCarer = {"08"};

// The "09" cases step through the gestation limits: at 34 weeks day 7 still counts and day 8 does
// not, at 35 weeks day 2 does and day 3 does not, and at 36 weeks day 1 counts only with the
// lighter band. "01" comes from a death on the day of care, or from code "03" on unit "13". "99"
// answers an empty list, so it has to be settled before "09" and "01" are added, which gives the
// order "99", "09", "01".
INSTANTIATE_TEST_SUITE_P(
    Codes, NCCDerivedCodesTest,
    ::testing::Values(
        DerivedCase{"nothing derived", {}, kCarer, {"08"}, "XA04Z"},
        DerivedCase{"no codes: 99", {}, StringList{}, {"99"}, "XA05Z"},
        DerivedCase{"no CCAC at all: 99", {}, std::nullopt, {"99"}, "XA05Z"},
        DerivedCase{"only an empty code: not empty, nothing appended",
                    {},
                    StringList{""},
                    {""},
                    std::nullopt},
        DerivedCase{
            "33 weeks", {{"GestLen", "33"}, {"Age_days", "300"}}, kCarer, {"08", "09"}, "XA03Z"},
        DerivedCase{"34 weeks, 7 days",
                    {{"GestLen", "34"}, {"Age_days", "7"}},
                    kCarer,
                    {"08", "09"},
                    "XA03Z"},
        DerivedCase{
            "34 weeks, 8 days", {{"GestLen", "34"}, {"Age_days", "8"}}, kCarer, {"08"}, "XA04Z"},
        DerivedCase{"35 weeks, 2 days",
                    {{"GestLen", "35"}, {"Age_days", "2"}},
                    kCarer,
                    {"08", "09"},
                    "XA03Z"},
        DerivedCase{
            "35 weeks, 3 days", {{"GestLen", "35"}, {"Age_days", "3"}}, kCarer, {"08"}, "XA04Z"},
        DerivedCase{"36 weeks, 1 day, 1.5 kg",
                    {{"GestLen", "36"}, {"Age_days", "1"}, {"PerWt", "1.5"}},
                    kCarer,
                    {"08", "09"},
                    "XA03Z"},
        DerivedCase{"36 weeks, 1 day, 2.5 kg",
                    {{"GestLen", "36"}, {"Age_days", "1"}, {"PerWt", "2.5"}},
                    kCarer,
                    {"08"},
                    "XA04Z"},
        DerivedCase{"36 weeks, 3 days, 1.5 kg",
                    {{"GestLen", "36"}, {"Age_days", "3"}, {"PerWt", "1.5"}},
                    kCarer,
                    {"08"},
                    "XA04Z"},
        DerivedCase{"died on the day",
                    {{"DISDATE", "20210401"}, {"DISMETH", "4"}},
                    kCarer,
                    {"08", "01"},
                    "XA01Z"},
        DerivedCase{"discharged alive on the day",
                    {{"DISDATE", "20210401"}, {"DISMETH", "1"}},
                    kCarer,
                    {"08"},
                    "XA04Z"},
        DerivedCase{"died on a later day", {{"DISMETH", "4"}}, kCarer, {"08"}, "XA04Z"},
        DerivedCase{"code 03 on unit 13",
                    {{"NCC_CCUF", "13"}},
                    StringList{"08", "03"},
                    {"08", "03", "01"},
                    "XA01Z"},
        DerivedCase{"code 03 on another unit",
                    {{"NCC_CCUF", "14"}},
                    StringList{"08", "03"},
                    {"08", "03"},
                    "XA01Z"},
        DerivedCase{"unit 13 without code 03", {{"NCC_CCUF", "13"}}, kCarer, {"08"}, "XA04Z"},
        DerivedCase{"all three, in order",
                    {{"GestLen", "30"}, {"DISDATE", "20210401"}, {"DISMETH", "4"}},
                    StringList{},
                    {"99", "09", "01"},
                    "XA01Z"},
        DerivedCase{"a failed episode gets none",
                    {{"GestLen", "30"}, {"CCDate", "20210230"}},
                    StringList{},
                    {},
                    "UZ01Z"}));

// Both dates are the same, so "4" would have added "01" here. The method is compared as text: "04"
// is not a listed value, the validator rejects it and the episode is left ungrouped with its codes
// untouched.
TEST_F(NCCTest, DischargeMethod04IsNotADeath) {
  const EpisodeRecord episode =
      GroupOne(Episode({{"DISDATE", "20210401"}, {"DISMETH", "04"}}, kCarer));
  EXPECT_THAT(Errors(episode), ElementsAre("DISMETH 04  is invalid"));
  EXPECT_THAT(episode.arrays.at("CCAC"), ElementsAre("08"));
}

// Date checks: each bad date is reported, the episode is not grouped.
struct DateCase {
  const char* what;
  std::vector<Override> overrides;
  // In the order of the checks: care date, discharge date, then what the validator finds.
  std::vector<std::string> errors;
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.what; }

class NCCDateTest : public NCCTest, public ::testing::WithParamInterface<DateCase> {};

// The episode is sent with an empty code list on purpose. If a failed date did not stop the
// derivation, "99" would appear in "CCAC" and the emptiness check would catch it.
TEST_P(NCCDateTest, ReportsAndDoesNotGroup) {
  const DateCase& c = GetParam();
  const EpisodeRecord episode = GroupOne(Episode(c.overrides, StringList{}));
  EXPECT_THAT(Errors(episode), ElementsAreArray(c.errors)) << c.what;
  EXPECT_FALSE(episode.success);
  EXPECT_EQ(Item(episode, "HRG"), "UZ01Z");
  // In this mode the flag "U" goes with a failed episode; the dominant-code tests expect it to be
  // absent after a success.
  EXPECT_EQ(Item(episode, "GroupingMethodFlag"), "U");
  EXPECT_THAT(episode.arrays.at("CCAC"), IsEmpty()) << c.what;
  // std::nullopt asks for the item not to be written at all, which is stricter than an empty
  // value.
  EXPECT_EQ(Item(episode, "DomCC"), std::nullopt);
}

// A date needs eight digits and must exist in the calendar, so 20210229 fails although each of its
// parts looks plausible. 15821231 is the last day before the accepted years begin. The final case
// shows that the checks do not stop at the first problem: a blank care date, a short discharge
// date and an unknown unit give three errors.
INSTANTIATE_TEST_SUITE_P(
    Dates, NCCDateTest,
    ::testing::Values(
        DateCase{"no care date", {{"CCDate", std::nullopt}}, {"CCDate   is blank"}},
        DateCase{"empty care date", {{"CCDate", ""}}, {"CCDate   is blank"}},
        DateCase{"30 February", {{"CCDate", "20210230"}}, {"CCDate 20210230  is invalid"}},
        DateCase{"29 February outside a leap year",
                 {{"CCDate", "20210229"}},
                 {"CCDate 20210229  is invalid"}},
        DateCase{"seven characters", {{"CCDate", "2021040"}}, {"CCDate 2021040  is invalid"}},
        DateCase{"separators", {{"CCDate", "2021-4-1"}}, {"CCDate 2021-4-1  is invalid"}},
        DateCase{"letters", {{"CCDate", "ABCDEFGH"}}, {"CCDate ABCDEFGH  is invalid"}},
        DateCase{"before 1583", {{"CCDate", "15821231"}}, {"CCDate 15821231  is invalid"}},
        DateCase{"month 13", {{"DISDATE", "20211301"}}, {"DISDATE 20211301  is invalid"}},
        DateCase{"no discharge date", {{"DISDATE", std::nullopt}}, {"DISDATE   is blank"}},
        DateCase{"both dates, then the validator",
                 {{"CCDate", ""}, {"DISDATE", "2021"}, {"NCC_CCUF", "99"}},
                 {"CCDate   is blank", "DISDATE 2021  is invalid", "NCC_CCUF 99  is invalid"}}));

// The counterpart of the rejected 20210229: 2020 is divisible by 4 and not by 100, so 29 February
// exists and the episode is grouped as usual.
TEST_F(NCCTest, LeapDayIsADate) {
  const EpisodeRecord episode = GroupOne(Episode({{"CCDate", "20200229"}}));
  EXPECT_THAT(episode.errors, IsEmpty());
  EXPECT_EQ(Item(episode, "HRG"), "XA03Z");
}

// Both rejected values are reported with their original text and then overwritten with "0". Taken
// at face value, a gestation of 0 weeks would look like a very early birth and add "09". It does
// not, because the episode has already failed and the derivation is skipped.
TEST_F(NCCTest, ValidatorReplacesAgeAndGestation) {
  const EpisodeRecord episode = GroupOne(Episode({{"Age_days", "x"}, {"GestLen", "19"}}));
  EXPECT_THAT(Errors(episode), ElementsAre("Age_days x  is invalid", "GestLen 19  is invalid"));
  EXPECT_EQ(Item(episode, "Age_days"), "0");
  EXPECT_EQ(Item(episode, "GestLen"), "0");
  EXPECT_THAT(episode.arrays.at("CCAC"), ElementsAre("07"));  // not grouped: nothing derived
}

// The dominant code and its trigger rows.
struct DominantCase {
  const char* what;
  std::vector<Override> overrides;
  StringList codes;
  std::optional<std::string> dominant;
  // Zero-based index of the dominant code in "CCAC", as text: for the codes "07" and "04" with
  // "04" dominant it is "1".
  std::optional<std::string> position;
  std::optional<std::string> hrg;
  std::vector<std::string> errors;
  // Set only for a UZ code that is recorded without failing the episode. UZ11 and UZ21 become
  // entries in errors and leave this item absent.
  std::optional<std::string> hrgError;
};

void PrintTo(const DominantCase& c, std::ostream* os) { *os << c.what; }

class NCCDominantTest : public NCCTest, public ::testing::WithParamInterface<DominantCase> {};

// Most expectations are derived from two fields of the case: a dominant code implies the trigger
// field, and the list of errors decides both success and the flag. A new case therefore cannot ask
// for an error on a successful episode.
TEST_P(NCCDominantTest, GroupsTheDominantCode) {
  const DominantCase& c = GetParam();
  const EpisodeRecord episode = GroupOne(Episode(c.overrides, c.codes));
  EXPECT_EQ(Item(episode, "DomCC"), c.dominant) << c.what;
  EXPECT_EQ(Item(episode, "GateTriggerPos"), c.position) << c.what;
  // The trigger field and its position are written only together with a dominant code; without one
  // all three stay absent.
  EXPECT_EQ(Item(episode, "GateTriggerField"),
            c.dominant ? std::optional<std::string>("CCAC") : std::nullopt)
      << c.what;
  EXPECT_EQ(Item(episode, "HRG"), c.hrg) << c.what;
  EXPECT_THAT(Errors(episode), ElementsAreArray(c.errors)) << c.what;
  EXPECT_EQ(Item(episode, "HRG_ERROR"), c.hrgError) << c.what;
  EXPECT_EQ(episode.success, c.errors.empty()) << c.what;
  EXPECT_EQ(Item(episode, "GroupingMethodFlag"),
            c.errors.empty() ? std::nullopt : std::optional<std::string>("U"))
      << c.what;
}

// Ranks decide first and position second: "05" and "04" rank alike, so the earlier "05" stays.
// Rank 0 still counts, which lets "99" win over the unranked "10". The carer cases show that the
// trigger row looks at the code directly after the dominant one: "06", "08" gives XA04Z, but with
// "10" in between, or with "08" in front, the result is XA03Z.
INSTANTIATE_TEST_SUITE_P(
    Ranks, NCCDominantTest,
    ::testing::Values(
        DominantCase{"the higher rank wins", {}, {"07", "04"}, "04", "1", "XA02Z", {}, {}},
        DominantCase{"a tie keeps the first", {}, {"05", "04"}, "05", "0", "XA02Z", {}, {}},
        DominantCase{"rank 0 is a rank", {}, {"10", "99"}, "99", "1", "XA05Z", {}, {}},
        DominantCase{"a code without a rank is never dominant",
                     {},
                     {"10"},
                     std::nullopt,
                     std::nullopt,
                     std::nullopt,
                     {},
                     {}},
        DominantCase{"empty codes are passed over", {}, {"", "07"}, "07", "1", "XA03Z", {}, {}},
        DominantCase{"a carer after special care", {}, {"06", "08"}, "06", "0", "XA04Z", {}, {}},
        DominantCase{"the carer code first: the rows look after 06",
                     {},
                     {"08", "06"},
                     "06",
                     "1",
                     "XA03Z",
                     {},
                     {}},
        DominantCase{
            "another code between them", {}, {"06", "10", "08"}, "06", "0", "XA03Z", {}, {}},
        DominantCase{"an unknown code fails the episode before grouping",
                     {},
                     {"77", "07"},
                     std::nullopt,
                     std::nullopt,
                     "UZ01Z",
                     {"CCAC 77 0 is invalid"},
                     {}}));

// Code "02" groups to XA01Z on unit "01" and runs into UZ11 on unit "03", so the unit alone makes
// the difference. With UZ11 and UZ21 the HRG becomes UZ01Z, yet the dominant code and its position
// stay on the episode to show what triggered the error. UZ19 leaves the episode successful with
// its HRG XA05Z.
INSTANTIATE_TEST_SUITE_P(
    UzCodes, NCCDominantTest,
    ::testing::Values(
        DominantCase{"UZ11: ventilation on a special care unit",
                     {{"NCC_CCUF", "03"}},
                     {"07", "02"},
                     "02",
                     "1",
                     "UZ01Z",
                     {"CCAC 02 1 UZ11 - Neonatal Critical Care Error"},
                     {}},
        DominantCase{
            "ventilation on an intensive care unit", {}, {"02"}, "02", "0", "XA01Z", {}, {}},
        DominantCase{"UZ21: a paediatric code",
                     {},
                     {"04", "51"},
                     "51",
                     "1",
                     "UZ01Z",
                     {"CCAC 51 1 UZ21 - CCAC Inappropriate for NCC"},
                     {}},
        DominantCase{
            "another UZ code is only recorded", {}, {"19"}, "19", "0", "XA05Z", {}, "UZ19"}));

// Two of the three episodes fail, one in its trigger row and one on its care date, and the spell
// still reports success. The third is a death on the day of care, so "01" joins "04" and gives
// XA01Z. "GroupingMethodFlag" appears only where it was written. "DomCC" is requested too but is
// not in the response, although the tests above read it from the record.
TEST_F(NCCTest, ResponseCarriesTheErrorsButTheSpellSucceeds) {
  const std::string request =
      R"({"Group":"NCC","Spell":{"Id":"S","Episodes":[)"
      R"({"Id":"1","CCDate":"20210401","DISDATE":"20210402","NCC_CCUF":"03","Age_days":"4",)"
      R"("DISMETH":"1","GestLen":"38","PerWt":"2.5","CCAC":["02"]},)"
      R"({"Id":"2","CCDate":"20210230","DISDATE":"20210402","NCC_CCUF":"01","Age_days":"5",)"
      R"("DISMETH":"1","GestLen":"38","PerWt":"2.5","CCAC":["04"]},)"
      R"({"Id":"3","CCDate":"20210402","DISDATE":"20210402","NCC_CCUF":"01","Age_days":"6",)"
      R"("DISMETH":"4","GestLen":"38","PerWt":"2.5","CCAC":["04"]}]},)"
      R"("ExtraEpisodeItems":["CCAC","GroupingMethodFlag","DomCC"]})";
  EXPECT_EQ(test::Respond(test::DemoProcessor(), request),
            R"({"Success":true,"Id":"S","Episodes":[)"
            R"({"Id":"1","Success":false,"Errors":[{"Field":"CCAC","Message":)"
            R"("UZ11 - Neonatal Critical Care Error","Value":"02","Index":"0"}],)"
            R"("HRG":"UZ01Z","CCAC":["02"],"GroupingMethodFlag":"U"},)"
            R"({"Id":"2","Success":false,"Errors":[{"Field":"CCDate","Message":"is invalid",)"
            R"("Value":"20210230","Index":""}],"HRG":"UZ01Z","CCAC":["04"],)"
            R"("GroupingMethodFlag":"U"},)"
            R"({"Id":"3","Success":true,"HRG":"XA01Z","CCAC":["04","01"]}]})");
}

TEST_F(NCCTest, EmptySpellSucceeds) {
  EXPECT_EQ(
      test::Respond(test::DemoProcessor(), R"({"Group":"NCC","Spell":{"Id":"S","Episodes":[]}})"),
      R"({"Success":true,"Id":"S","Episodes":[]})");
}

// The spell flag follows the errors of the spell itself. An error placed there before grouping
// fails the spell, while its episode is still grouped and succeeds.
TEST_F(NCCTest, SpellErrorsFailTheSpell) {
  SpellRecord spell;
  spell.errors.emplace_back("Id", "", kMessageBlank, kSectionSpell);
  spell.episodes.push_back(Episode({}));
  test::GroupSpell("NCC", spell);
  EXPECT_FALSE(spell.success);
  EXPECT_TRUE(spell.episodes.front().success);
}

TEST_F(NCCTest, PublishesItsConstantsAndFieldLists) {
  const IModeProcessor& mode = *test::DemoProcessor().mode("NCC");
  EXPECT_STREQ(mode.Description(), "Neonatal Critical Care (NCC)");
  EXPECT_EQ(mode.MaxEpisodes(), 87);
  EXPECT_TRUE(mode.HideSpellOutput());
  // ElementsAre fixes the order as well as the names, so moving a field within the list fails
  // here.
  EXPECT_THAT(mode.InputEpisodeFields(),
              ElementsAre("PROCODET", "CCDate", "DISDATE", "NCC_CCUF", "Age_days", "DISMETH",
                          "GestLen", "PerWt", "CCAC"));
  EXPECT_THAT(mode.OutputEpisodeFields(), ElementsAre("HRG"));
  EXPECT_THAT(mode.InputSpellFields(), IsEmpty());
  EXPECT_THAT(mode.OutputSpellFields(), IsEmpty());
}

// At 38 weeks with different care and discharge dates no code is derived, so "04" alone decides
// and gives XA02Z under the demonstration tables.
const char kOneDay[] =
    R"({"Group":"NCC","Spell":{"Episodes":[{"CCDate":"20210401","DISDATE":"20210402",)"
    R"("NCC_CCUF":"01","Age_days":"4","DISMETH":"1","GestLen":"38","PerWt":"2.5",)"
    R"("CCAC":["04"]}]}})";

// Uses its own Processor because it prepares twice. A mode that appended to its lists without
// clearing them would report 18 input fields and 2 output fields after the second call.
TEST(NCCPreparationTest, PreparingAgainDoesNotRepeatTheFieldLists) {
  Processor processor;
  processor.Prepare(TALVIK_DEMO_TABLES);
  processor.Prepare(TALVIK_DEMO_TABLES);
  EXPECT_EQ(processor.mode("NCC")->InputEpisodeFields().size(), 9u);
  EXPECT_EQ(processor.mode("NCC")->OutputEpisodeFields().size(), 1u);
}

// A later preparation that fails, at the step or already at the rule
// evaluator, leaves the mode unbound: it never groups through the tables that
// the new set replaced.
TEST(NCCPreparationTest, FailedPreparationUnbindsTheStep) {
  // Has the lists "Approach" and "Site", which takes preparation past the rule evaluator, so the
  // failure comes from the missing hierarchy. The second set lacks "Approach" and already fails at
  // the evaluator.
  test::PlainTables withoutHierarchy;
  withoutHierarchy.lists = "Approach,Y751,0\nSite,Z941,0\n";
  withoutHierarchy.ruleDefs = "TRUE,True,,,,,\n";
  test::PlainTables withoutApproach;
  withoutApproach.lists = "Site,Z941,0\n";
  withoutApproach.ruleDefs = "TRUE,True,,,,,\n";

  // The loop goes over pointers so that the label below can tell the two sets apart by address.
  for (const test::PlainTables* later : {&withoutHierarchy, &withoutApproach}) {
    SCOPED_TRACE(later == &withoutHierarchy ? "without NCCHier" : "without Approach");
    // A new processor for each round: the first round leaves the mode unbound, and the second has
    // to start from a working one.
    Processor processor;
    processor.Prepare(TALVIK_DEMO_TABLES);
    // Establishes that the mode groups before it is broken. Without this the ungrouped answer at
    // the end would prove nothing, hence an ASSERT that ends the test.
    ASSERT_EQ(test::Respond(processor, kOneDay),
              R"({"Success":true,"Episodes":[{"Success":true,"HRG":"XA02Z"}]})");

    // The mode object itself is prepared again: the processor keeps a set
    // whose preparation failed out of force.
    test::TableDirectory tables(*later);
    // Lives to the end of this round, so the request below runs while the newly loaded set still
    // exists.
    ReferenceData data;
    data.load(tables.prefix());
    EXPECT_FALSE(processor.mode("NCC")->Prepare(data));
    // No list to validate against and no step: the day passes ungrouped.
    EXPECT_EQ(test::Respond(processor, kOneDay),
              R"({"Success":true,"Episodes":[{"Success":true}]})");
  }
}

}  // namespace
}  // namespace talvik
