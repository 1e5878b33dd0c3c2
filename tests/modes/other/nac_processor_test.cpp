// Non-admitted consultations grouped through the processor with purpose-built
// tables: the attendance HRG by procedure, assessment, default rule set and
// attendance type; the alternative HRG; the unbundled and palliative care HRGs;
// the procedures restored as received; preparation and its guard.
#include "modes/other/nac_processor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

#include "grouping_harness.h"

namespace talvik::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// Sends single attendances through a prepared processor and compares the full JSON answer, with
// trigger rows chosen so that the HRG and its method flag reveal which step decided. The cases
// show the order of those steps: the procedure-driven HRG, then the best assessment, then the
// default rule set, then a table keyed by attendance type. The alternative, unbundled and
// palliative HRGs are reported beside that result, and an error or an unbundled UZ01Z overrides
// it. Later tests cover empty spells, the guard before preparation, and failed or repeated
// preparation.
const char* const kNacTriggers =
    "Core1,OPCS,A011,TRUE,FZ01A,,TRUE,\n"
    "Core1,OPCS,X621,NAC_ASSESS,WF20A,,TRUE,\n"
    "Core1,OPCS,X622,NAC_CHILD,WF20B,,NAC_ASSESS,\n"
    "Core1,OPCS,X623,NAC_ASSESS,WF20C,,TRUE,\n"
    "Core5,Default,0,NAC_FEMALE,AA99Z,,TRUE,\n"
    "Core6,MAINSPEF,100,TRUE,WF03A,,TRUE,\n"
    "Core6,MAINSPEF,300,NAC_CHILD,WF04B,,TRUE,\n"
    "Core6,MAINSPEF,300,TRUE,WF04A,,TRUE,\n"
    "Core6,MAINSPEF,960,TRUE,UZ01Z,,TRUE,\n"
    "USPC2,TRETSPEF,315,TRUE,SD01A,,TRUE,\n"
    "USPC2,TRETSPEF,316,TRUE,UZ99,,TRUE,\n"
    "Uassess,OPCS,U011,TRUE,UA01Z,,TRUE,\n"
    "UChem1,OPCS,U021,TRUE,SB01Z,,TRUE,\n"
    "UChem2,OPCS,U031,TRUE,SB02Z,,TRUE,\n"
    "UDrugs,OPCS,D011,NAC_WITH_D012,XD01Z,,TRUE,\n"
    "UDrugs,OPCS,D012,TRUE,XD02Z,,TRUE,\n"
    "URad,OPCS,U021,TRUE,RD01Z,,TRUE,\n"
    "URad,OPCS,C01+C02,TRUE,RA01Z,,TRUE,\n"
    "URadiot1,OPCS,U041,TRUE,SC01Z,,TRUE,\n"
    "URadiot2,OPCS,U051,TRUE,SC02Z,,TRUE,\n"
    "Urehab,OPCS,R011,TRUE,VC01Z,,TRUE,\n"
    "URenal,OPCS,E011,TRUE,UZ01Z,,TRUE,UZ05\n"
    "URenal,OPCS,E012,TRUE,UZ01Z,,TRUE,\n"
    "URenal,OPCS,E013,TRUE,UZ01Z,,TRUE,UZ06\n";

// Taking the triggers as a parameter lets a test drop one hierarchy while every other table stays
// valid, so a failed preparation can only come from the missing rows.
PlainTables NacTables(const std::string& triggers = kNacTriggers) {
  PlainTables t;
  std::string v = "Age,5\nAge,40\nSEX,1\nSEX,2\n";
  // 999 is a valid specialty with no Core6 row, and 960 has a UZ01Z row; together they cover the
  // two ways an alternative HRG can be absent.
  for (const char* s : {"100", "300", "960", "999"}) v += std::string("MAINSPEF,") + s + "\n";
  for (const char* s : {"100", "315", "316"}) v += std::string("TRETSPEF,") + s + "\n";
  for (const char* s : {"1", "2", "3", "4", "5"}) v += std::string("FIRSTATT,") + s + "\n";
  // C01+C02 is not listed, although the processor adds it to the procedures in one case below and
  // no error results. Q9 is left out so that it can be rejected.
  for (const char* s :
       {"A011", "B011", "X621", "X622", "X623", "X625", "C01", "C02", "U011", "U021", "U031",
        "U041", "U051", "R011", "D011", "D012", "E011", "E012", "E013"}) {
    v += std::string("OPCS,") + s + "\n";
  }
  t.validationLists = v;
  // A higher ProcHier number dominates, so A011 at 5 beats every other code. X622 and X623 tie at
  // 2 on purpose, to show that list order settles a tie. Codes with no row here, such as U021,
  // yield no DGVP in the cases below.
  t.lists = std::string(kApproachAndSite) +
            "ProcHier,A011,5\nProcHier,B011,4\nProcHier,X625,3\nProcHier,X622,2\n"
            "ProcHier,X623,2\nProcHier,X621,1\n"
            "NAC_CHILD,5,1\nNAC_FEMALE,2,1\n"
            "NAC_ASSESS,X621,1\nNAC_ASSESS,X622,1\nNAC_ASSESS,X623,1\n"
            "NAC_C02,C02,1\nNAC_D012,D012,1\n";
  // Each DataItemInList row tests an item of the episode against the list named in its last
  // column: age 5 is a child, sex 2 is female, and the NAC_WITH rows ask whether a companion
  // procedure is present.
  t.ruleDefs =
      "TRUE,True,,,,,\n"
      "NAC_CHILD,DataItemInList,Age,1,1,,NAC_CHILD\n"
      "NAC_FEMALE,DataItemInList,SEX,1,1,,NAC_FEMALE\n"
      // The dominant procedure is passed over where the caller asks for it, so
      // a lone assessment never groups as the procedure-driven HRG.
      "NAC_ASSESS,DataItemInList,Procedure,1,99,,NAC_ASSESS\n"
      "NAC_WITH_C02,DataItemInList,Procedure,1,99,,NAC_C02\n"
      "NAC_WITH_D012,DataItemInList,Procedure,1,99,,NAC_D012\n";
  t.triggers = triggers;
  // C01 turns into the combined code only when C02 is also present, and the combined code is what
  // the URad row C01+C02 matches.
  t.combinations = "C01,NAC_WITH_C02,C01+C02\n";
  return t;
}

// An adult man seen in specialty 100, with `more` members.
std::string Attendance(const std::string& firstAttendance, const std::string& more = "") {
  // Returns bare members without braces, adding a comma only when there is more to follow, so the
  // JSON stays valid. Sex 1 keeps the default rule set from firing, and treatment specialty 100
  // brings no palliative HRG.
  return R"("Age":"40","SEX":"1","MAINSPEF":"100","TRETSPEF":"100","FIRSTATT":")" +
         firstAttendance + R"(")" + (more.empty() ? "" : "," + more);
}

// The spell and episode flags are separate because they can differ: an unbundled UZ01Z with no
// error fails the spell but not the episode.
struct NACCase {
  const char* what;
  std::string episode;
  bool spellSuccess;
  bool episodeSuccess;
  std::string result;  // what follows the episode's "Success"; "Procedure" last
};

// Found by GoogleTest through argument-dependent lookup, so a failing case is shown by its name.
void PrintTo(const NACCase& c, std::ostream* out) { *out << c.what; }

// The harness is built once per instantiation, because GoogleTest treats each one as a separate
// suite. Cases share it and must leave its preparation alone; tests that prepare again create
// their own.
class NACResponseTest : public ::testing::TestWithParam<NACCase> {
 protected:
  static void SetUpTestSuite() { harness_ = new GroupingHarness(NacTables()); }
  static void TearDownTestSuite() {
    delete harness_;
    harness_ = nullptr;
  }
  static GroupingHarness* harness_;
};

GroupingHarness* NACResponseTest::harness_ = nullptr;

TEST_P(NACResponseTest, GroupsTheAttendance) {
  const NACCase& c = GetParam();
  ASSERT_TRUE(harness_->prepared("NAC"));
  // Procedure is requested so that the list can be checked after grouping has finished with it.
  // Extra items follow the regular output fields, which is why it ends each expected result.
  EXPECT_EQ(harness_->group(OneEpisode("NAC", c.episode, R"(,"ExtraEpisodeItems":["Procedure"])")),
            OneEpisodeResponse(c.spellSuccess, c.episodeSuccess, c.result))
      << c.what;
}

// Shorthand for the usual outcome, where spell and episode both succeed; other outcomes spell out
// NACCase.
NACCase Grouped(const char* what, const std::string& episode, const std::string& result) {
  return NACCase{what, episode, true, true, result};
}

// The last letter follows the attendance type: 1 gives B, 3 gives D, 4 gives C, and both 2 and 5
// give A. The stem is WF01, or WF02 when X622 or X623 is among the procedures. An adult man
// without a grouping procedure passes every earlier step, so the table decides and the flag is O.
INSTANTIATE_TEST_SUITE_P(
    AttendanceTable, NACResponseTest,
    ::testing::Values(
        Grouped("first attendance", Attendance("1"),
                R"(,"HRG":"WF01B","GroupingMethodFlag":"O","ALT_HRG":"WF03A","Procedure":[])"),
        Grouped("type 3", Attendance("3"),
                R"(,"HRG":"WF01D","GroupingMethodFlag":"O","ALT_HRG":"WF03A","Procedure":[])"),
        Grouped("type 4", Attendance("4"),
                R"(,"HRG":"WF01C","GroupingMethodFlag":"O","ALT_HRG":"WF03A","Procedure":[])"),
        Grouped("type 2", Attendance("2"),
                R"(,"HRG":"WF01A","GroupingMethodFlag":"O","ALT_HRG":"WF03A","Procedure":[])"),
        Grouped("type 5", Attendance("5"),
                R"(,"HRG":"WF01A","GroupingMethodFlag":"O","ALT_HRG":"WF03A","Procedure":[])"),
        // X622 does not group for an adult, so the table sees it.
        Grouped("multiprofessional, first", Attendance("1", R"("Procedure":["X622"])"),
                R"(,"HRG":"WF02B","GroupingMethodFlag":"O","DGVP":"X622","ALT_HRG":"WF03A",)"
                R"("Procedure":["X622"])"),
        Grouped("multiprofessional, type 3", Attendance("3", R"("Procedure":["X622"])"),
                R"(,"HRG":"WF02D","GroupingMethodFlag":"O","DGVP":"X622","ALT_HRG":"WF03A",)"
                R"("Procedure":["X622"])"),
        Grouped("multiprofessional, type 4", Attendance("4", R"("Procedure":["X622"])"),
                R"(,"HRG":"WF02C","GroupingMethodFlag":"O","DGVP":"X622","ALT_HRG":"WF03A",)"
                R"("Procedure":["X622"])"),
        Grouped("multiprofessional, type 2", Attendance("2", R"("Procedure":["X622"])"),
                R"(,"HRG":"WF02A","GroupingMethodFlag":"O","DGVP":"X622","ALT_HRG":"WF03A",)"
                R"("Procedure":["X622"])"),
        // X625 outranks X623 and has no trigger, so X623 only counts here.
        Grouped("multidisciplinary", Attendance("1", R"("Procedure":["B011","X625","X623"])"),
                R"(,"HRG":"WF02B","GroupingMethodFlag":"O","DGVP":"B011","ALT_HRG":"WF03A",)"
                R"("Procedure":["B011","X625","X623"])")));

// Only one assessment is tried, the highest ranked, and the first in the list on a tie. With X622
// ahead of X623 the child rule fails for an adult, X623 gets no second chance, and the table gives
// WF02B; in the other order X623 groups as WF20C. X625 at rank 3 likewise blocks X621 at rank 1,
// and since neither X622 nor X623 is present the table gives WF01B.
INSTANTIATE_TEST_SUITE_P(
    Assessments, NACResponseTest,
    ::testing::Values(
        Grouped("a lone assessment", Attendance("1", R"("Procedure":["X621"])"),
                R"(,"HRG":"WF20A","GroupingMethodFlag":"P","DGVP":"X621","ALT_HRG":"WF03A",)"
                R"("Procedure":["X621"])"),
        Grouped("upper-cased first", Attendance("1", R"("Procedure":["x621"])"),
                R"(,"HRG":"WF20A","GroupingMethodFlag":"P","DGVP":"X621","ALT_HRG":"WF03A",)"
                R"("Procedure":["X621"])"),
        Grouped("of equal ranks the first: X622",
                Attendance("1", R"("Procedure":["B011","X622","X623"])"),
                R"(,"HRG":"WF02B","GroupingMethodFlag":"O","DGVP":"B011","ALT_HRG":"WF03A",)"
                R"("Procedure":["B011","X622","X623"])"),
        Grouped("of equal ranks the first: X623",
                Attendance("1", R"("Procedure":["B011","X623","X622"])"),
                R"(,"HRG":"WF20C","GroupingMethodFlag":"P","DGVP":"B011","ALT_HRG":"WF03A",)"
                R"("Procedure":["B011","X623","X622"])"),
        Grouped("only the best is tried", Attendance("1", R"("Procedure":["B011","X621","X625"])"),
                R"(,"HRG":"WF01B","GroupingMethodFlag":"O","DGVP":"B011","ALT_HRG":"WF03A",)"
                R"("Procedure":["B011","X621","X625"])"),
        Grouped("a child's multiprofessional assessment",
                R"("Age":"5","SEX":"1","MAINSPEF":"300","TRETSPEF":"100","FIRSTATT":"1",)"
                R"("Procedure":["X622"])",
                R"(,"HRG":"WF20B","GroupingMethodFlag":"P","DGVP":"X622","ALT_HRG":"WF04B",)"
                R"("Procedure":["X622"])")));

// Each episode would also satisfy a later step, so the result proves the order. A011 wins although
// X621 comes first in the list and could group alone. A woman with no procedure gets AA99Z with
// flag G where the table would have given WF01B, but X621 is tried before that default. Specialty
// 300 at age 40 skips the child row and takes WF04A from the next one.
INSTANTIATE_TEST_SUITE_P(
    ProcedureAndDefault, NACResponseTest,
    ::testing::Values(
        Grouped("the procedure-driven HRG comes first",
                Attendance("1", R"("Procedure":["X621","A011"])"),
                R"(,"HRG":"FZ01A","GroupingMethodFlag":"P","DGVP":"A011","ALT_HRG":"WF03A",)"
                R"("Procedure":["X621","A011"])"),
        Grouped("the default rule set",
                R"("Age":"40","SEX":"2","MAINSPEF":"300","TRETSPEF":"100","FIRSTATT":"1")",
                R"(,"HRG":"AA99Z","GroupingMethodFlag":"G","ALT_HRG":"WF04A","Procedure":[])"),
        Grouped("an assessment before the default rule set",
                R"("Age":"40","SEX":"2","MAINSPEF":"300","TRETSPEF":"100","FIRSTATT":"1",)"
                R"("Procedure":["X621"])",
                R"(,"HRG":"WF20A","GroupingMethodFlag":"P","DGVP":"X621","ALT_HRG":"WF04A",)"
                R"("Procedure":["X621"])")));

// Varies only the main specialty, which selects the Core6 row, so a difference between these cases
// is confined to ALT_HRG.
std::string Specialty(const std::string& specialty, const std::string& more = "") {
  return R"("Age":"40","SEX":"1","MAINSPEF":")" + specialty +
         R"(","TRETSPEF":"100","FIRSTATT":"1")" + (more.empty() ? "" : "," + more);
}

// An alternative that cannot be found is an empty string, not a missing member, and does not
// affect the main HRG or success. With a validation error it is also empty, although specialty 100
// would have given WF03A. The dominant procedure is still reported in that case: DGVP is A011 even
// though Q9 is rejected.
INSTANTIATE_TEST_SUITE_P(
    AlternativeHrg, NACResponseTest,
    ::testing::Values(
        Grouped("a UZ01Z row leaves it empty", Specialty("960"),
                R"(,"HRG":"WF01B","GroupingMethodFlag":"O","ALT_HRG":"","Procedure":[])"),
        Grouped("no entry leaves it empty", Specialty("999"),
                R"(,"HRG":"WF01B","GroupingMethodFlag":"O","ALT_HRG":"","Procedure":[])"),
        NACCase{"an episode with errors has none",
                R"("Age":"40","SEX":"1","MAINSPEF":"100","TRETSPEF":"100")", false, false,
                R"(,"Errors":[{"Field":"FIRSTATT","Message":"is blank","Value":"","Index":""}],)"
                R"("HRG":"UZ01Z","GroupingMethodFlag":"U","ALT_HRG":"","Procedure":[])"},
        NACCase{
            "a procedure outside the list", Attendance("1", R"("Procedure":["A011","q9"])"), false,
            false,
            R"(,"Errors":[{"Field":"Procedure","Message":"is invalid","Value":"Q9","Index":"1"}],)"
            R"("HRG":"UZ01Z","GroupingMethodFlag":"U","DGVP":"A011","ALT_HRG":"",)"
            R"("Procedure":["A011","Q9"])"}));

// Varies the treatment specialty, which selects the USPC2 row, while main specialty 100 keeps the
// alternative HRG at WF03A.
std::string Palliative(const std::string& specialty, const std::string& more = "") {
  return R"("Age":"40","SEX":"1","MAINSPEF":"100","TRETSPEF":")" + specialty +
         R"(","FIRSTATT":"1")" + (more.empty() ? "" : "," + more);
}

// Holds no DGVP, so it fits only episodes whose procedures have no ProcHier rank. Its leading
// comma lets it follow the "Success" member.
const char* const kFirstAttendance = R"(,"HRG":"WF01B","GroupingMethodFlag":"O","ALT_HRG":"WF03A")";

// Days are appended after an asterisk, with one as the minimum, so a missing value and 0 both give
// SD01A*1. A UZ99 row adds nothing, and with no other unbundled HRG the UnbundledHRG member is
// left out altogether. The palliative HRG comes last, after SB01Z from U021.
INSTANTIATE_TEST_SUITE_P(
    PalliativeCare, NACResponseTest,
    ::testing::Values(
        Grouped("with its days", Palliative("315", R"("SPCDAYS":"3")"),
                std::string(kFirstAttendance) + R"(,"UnbundledHRG":["SD01A*3"],"Procedure":[])"),
        Grouped("no days count one", Palliative("315"),
                std::string(kFirstAttendance) + R"(,"UnbundledHRG":["SD01A*1"],"Procedure":[])"),
        Grouped("zero days count one", Palliative("315", R"("SPCDAYS":"0")"),
                std::string(kFirstAttendance) + R"(,"UnbundledHRG":["SD01A*1"],"Procedure":[])"),
        Grouped("UZ99 reports nothing", Palliative("316", R"("SPCDAYS":"3")"),
                std::string(kFirstAttendance) + R"(,"Procedure":[])"),
        Grouped("after the procedures' HRGs", Palliative("315", R"("Procedure":["U021"])"),
                std::string(kFirstAttendance) +
                    R"(,"UnbundledHRG":["SB01Z","SD01A*1"],"Procedure":["U021"])")));

// Takes the procedures as JSON array text, quotes and brackets included, so cases control the
// letter case and order exactly as sent.
std::string Procedures(const std::string& procedures, const std::string& more = "") {
  return Attendance("1", R"("Procedure":)" + procedures + (more.empty() ? "" : "," + more));
}

// U021 has rows in UChem1 and URad but reports only SB01Z. Results follow the procedures, so U051
// listed first puts SC02Z ahead of UA01Z. D011 holds because of D012 and uses it up, so XD02Z is
// not reported. C01+C02 is appended after the received codes. UZ05 and UZ06 in a row's last column
// add an error at the procedure's index and turn the main HRG into UZ01Z, while unbundled HRGs
// already found, such as SB01Z, stay.
INSTANTIATE_TEST_SUITE_P(
    UnbundledHrgs, NACResponseTest,
    ::testing::Values(
        Grouped("the first hierarchy wins", Procedures(R"(["U021"])"),
                std::string(kFirstAttendance) +
                    R"(,"UnbundledHRG":["SB01Z"],"Procedure":["U021"])"),
        Grouped("in procedure order", Procedures(R"(["U051","U041","U011","U031"])"),
                std::string(kFirstAttendance) +
                    R"(,"UnbundledHRG":["SC02Z","SC01Z","UA01Z","SB02Z"],)"
                    R"("Procedure":["U051","U041","U011","U031"])"),
        Grouped("rehabilitation days", Procedures(R"(["R011"])", R"("REHABILITATIONDAYS":"5")"),
                std::string(kFirstAttendance) +
                    R"(,"UnbundledHRG":["VC01Z*5"],"Procedure":["R011"])"),
        Grouped("zero rehabilitation days",
                Procedures(R"(["R011"])", R"("REHABILITATIONDAYS":"0")"),
                std::string(kFirstAttendance) +
                    R"(,"UnbundledHRG":["VC01Z*1"],"Procedure":["R011"])"),
        Grouped("empty rehabilitation days",
                Procedures(R"(["R011"])", R"("REHABILITATIONDAYS":"")"),
                std::string(kFirstAttendance) +
                    R"(,"UnbundledHRG":["VC01Z*1"],"Procedure":["R011"])"),
        Grouped("no rehabilitation days", Procedures(R"(["R011"])"),
                std::string(kFirstAttendance) +
                    R"(,"UnbundledHRG":["VC01Z*1"],"Procedure":["R011"])"),
        Grouped("a match consumes what its rules used", Procedures(R"(["D011","D012"])"),
                std::string(kFirstAttendance) +
                    R"(,"UnbundledHRG":["XD01Z"],"Procedure":["D011","D012"])"),
        Grouped("a combination code, kept with the procedures as received",
                Procedures(R"(["c01","C02"])"),
                std::string(kFirstAttendance) +
                    R"(,"UnbundledHRG":["RA01Z"],"Procedure":["C01","C02","C01+C02"])"),
        NACCase{"UZ05", Procedures(R"(["U021","E011"])"), false, false,
                R"(,"Errors":[{"Field":"Procedure","Message":)"
                R"("UZ05 - Invalid procedure for Casemix grouping purposes","Value":"E011",)"
                R"("Index":"1"}],"HRG":"UZ01Z","GroupingMethodFlag":"U","ALT_HRG":"",)"
                R"("UnbundledHRG":["SB01Z","UZ01Z"],"Procedure":["U021","E011"])"},
        NACCase{"UZ06", Procedures(R"(["E013"])"), false, false,
                R"(,"Errors":[{"Field":"Procedure","Message":)"
                R"("UZ06 - Poorly coded procedure for Casemix grouping purposes","Value":"E013",)"
                R"("Index":"0"}],"HRG":"UZ01Z","GroupingMethodFlag":"U","ALT_HRG":"",)"
                R"("UnbundledHRG":["UZ01Z"],"Procedure":["E013"])"},
        // No error is added, so the episode succeeds while the spell does not.
        NACCase{"UZ01Z without an error", Procedures(R"(["E012"])"), false, true,
                R"(,"HRG":"UZ01Z","GroupingMethodFlag":"U","ALT_HRG":"",)"
                R"("UnbundledHRG":["UZ01Z"],"Procedure":["E012"])"}));

// Differs from the EM processor, where a spell without episodes succeeds.
TEST(NACProcessorTest, SpellWithoutEpisodesIsNotSuccessful) {
  GroupingHarness harness(NacTables());
  EXPECT_EQ(harness.group(R"({"Group":"NAC","Spell":{"Id":"S"}})"),
            R"({"Success":false,"Id":"S","Episodes":[]})");
}

TEST(NACProcessorTest, RefusesToRunBeforeItsFirstPreparation) {
  // Built directly, since a harness would prepare the processor in its constructor and the guard
  // could not be reached.
  NACProcessor nac;
  SpellRecord spell;
  spell.episodes.emplace_back().setItem("FIRSTATT", "1");
  EXPECT_FALSE(nac.Process(spell));
  EXPECT_FALSE(spell.success);
  // Asserted, not merely expected, because the lines below index the first error and would read
  // past an empty vector.
  ASSERT_EQ(spell.errors.size(), 1u);
  EXPECT_EQ(spell.errors[0].field, "PLUGIN");
  EXPECT_EQ(spell.errors[0].value, "NAC Processor has not been initalised");
  EXPECT_EQ(spell.errors[0].messageCode, kMessageCustom);
  // The guard acts before any episode is touched: no HRG or grouping flag has been added beside
  // the one item set above.
  EXPECT_THAT(spell.episodes[0].items, ElementsAre(Pair("FIRSTATT", "1")));
}

// The whole table without the rows of one hierarchy.
std::string Without(const std::string& hierarchy) {
  std::istringstream rows(kNacTriggers);
  std::string kept, row;
  while (std::getline(rows, row)) {
    // The comma makes this match a whole hierarchy name: dropping URad must keep the URadiot1 and
    // URadiot2 rows. Searching backwards from position 0 can match only at the start of the row,
    // so this is a starts-with test.
    if (row.rfind(hierarchy + ",", 0) != 0) kept += row + "\n";
  }
  return kept;
}

// Has no shared harness, because each case needs tables of its own.
class NACMissingHierarchyTest : public ::testing::TestWithParam<const char*> {};

TEST_P(NACMissingHierarchyTest, FailsThePreparation) {
  GroupingHarness harness(NacTables(Without(GetParam())));
  EXPECT_FALSE(harness.prepared("NAC"));
}

// Names every hierarchy that appears in the trigger table. A hierarchy added there needs an entry
// here too, or its absence goes untested.
INSTANTIATE_TEST_SUITE_P(Hierarchies, NACMissingHierarchyTest,
                         ::testing::Values("Uassess", "UChem1", "UChem2", "UDrugs", "URad",
                                           "URadiot1", "URadiot2", "Urehab", "URenal", "USPC2",
                                           "Core1", "Core5", "Core6"));

TEST(NACProcessorTest, PreparingAgain) {
  // The first preparation must succeed so that there is earlier state which the failing one could
  // wrongly leave in use.
  GroupingHarness harness(NacTables());
  // Without an unbundled hierarchy every later step stays unprepared too.
  harness.prepare(NacTables(Without("URenal")));
  EXPECT_FALSE(harness.prepared("NAC"));
  // A011 would give FZ01A and DGVP A011 under the first tables. Neither appears, so the old
  // triggers and ranks are out of use. No error is recorded, which leaves the episode successful
  // while the spell is not.
  EXPECT_EQ(
      harness.group(OneEpisode("NAC", Procedures(R"(["A011"])"))),
      OneEpisodeResponse(false, true, R"(,"HRG":"UZ01Z","GroupingMethodFlag":"U","ALT_HRG":"")"));

  // Prepared twice so that field lists which were appended to without being cleared would show
  // duplicates below.
  harness.prepare(NacTables());
  harness.prepare(NacTables());
  ASSERT_TRUE(harness.prepared("NAC"));
  IModeProcessor& nac = harness.mode("NAC");
  EXPECT_THAT(nac.InputEpisodeFields(),
              ElementsAre("Age", "SEX", "MAINSPEF", "TRETSPEF", "FIRSTATT", "Procedure"));
  // The same order in which the members appear in the responses, so a reordering here would break
  // the expected texts above as well.
  EXPECT_THAT(nac.OutputEpisodeFields(),
              ElementsAre("HRG", "GroupingMethodFlag", "DGVP", "ALT_HRG", "UnbundledHRG"));
  EXPECT_THAT(nac.InputSpellFields(), IsEmpty());
  EXPECT_THAT(nac.OutputSpellFields(), IsEmpty());
  // Nothing extra is requested, so Procedure is absent, and the full result shows that the
  // processor recovers after a failed preparation.
  EXPECT_EQ(harness.group(OneEpisode("NAC", Procedures(R"(["A011"])"))),
            OneEpisodeResponse(true, true,
                               R"(,"HRG":"FZ01A","GroupingMethodFlag":"P","DGVP":"A011",)"
                               R"("ALT_HRG":"WF03A")"));
}

}  // namespace
}  // namespace talvik::test
