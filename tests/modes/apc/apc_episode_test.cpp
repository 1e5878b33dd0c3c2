// Grouping of single episodes: validation and its findings, the chapter that
// wins, the final selection and the derived items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modes/apc/apc_grouper.h"

namespace talvik::test {
namespace {

// Groups one-episode spells through a shared APCGrouper and checks the findings, the chosen HRG
// with its method flag, and the items and lists left on the episode. Building the grouper is done
// once for the suite, so the fixture tests share it and must not depend on the order they run in.
// The plain tests call single steps of APCProcessor on hand-made records, where no earlier step
// can have changed the input. Most tests walk a table of named cases, and SCOPED_TRACE puts the
// case's name on a failure.
class APCEpisodeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { grouper_ = new APCGrouper(); }
  static void TearDownTestSuite() { delete grouper_; }
  static APCGrouper& grouper() { return *grouper_; }

 private:
  static APCGrouper* grouper_;
};

// The static member needs this definition outside the class. It holds null until SetUpTestSuite
// runs, so grouper() may be called only from within this suite's tests.
APCGrouper* APCEpisodeTest::grouper_ = nullptr;

// Checks preparation apart from grouping, so that tables that fail to prepare show up here and not
// only as wrong HRGs in the tests below.
TEST_F(APCEpisodeTest, TestTablesPrepare) { EXPECT_TRUE(grouper().prepared()); }

// The input lists of one episode and the result its grouping must give. The flag names the chapter
// that won: M trauma, B burns, P procedure, G global exception, D diagnosis, and U when the result
// is UZ01Z.
struct ChapterCase {
  const char* name;
  StringList diagnoses;
  StringList procedures;
  const char* hrg;
  const char* flag;
};

TEST_F(APCEpisodeTest, TheFirstChapterWithACandidateGivesTheHrg) {
  // Neighbouring cases differ by one code to show what that code changes: adding W461 to the
  // trauma diagnoses moves VA02Z to VA15Z, Y752 beside H011 moves FF25Z to FF26Z, and E119 after
  // K358 moves FF42B to FF42A.
  const ChapterCase cases[] = {
      {"trauma", {"S720", "S062"}, {}, "VA02Z", "M"},
      {"trauma refined by its dominant procedure", {"S720", "S062"}, {"W461"}, "VA15Z", "M"},
      {"burns refined through HRG6", {"T212", "T311"}, {}, "JB03A", "B"},
      {"procedure", {"K358"}, {"H011"}, "FF25Z", "P"},
      {"combined procedure", {"K358"}, {"H011", "Y752"}, "FF26Z", "P"},
      {"global exception", {"F200"}, {}, "WD11Z", "G"},
      {"diagnosis", {"K358"}, {}, "FF42B", "D"},
      {"diagnosis with a complication", {"K358", "E119"}, {}, "FF42A", "D"},
      {"an error candidate hides every other", {"K358"}, {"X997"}, "UZ01Z", "U"},
      {"no candidate", {"E110"}, {}, "UZ01Z", "U"},
  };
  for (const ChapterCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto spell = grouper().Group({ApcEpisode("01", c.diagnoses, c.procedures)});
    // A reference into the spell, which therefore has to stay alive in its own variable until the
    // checks are done.
    const EpisodeRecord& episode = spell->episodes[0];
    EXPECT_EQ(episode.itemOrEmpty("HRG"), c.hrg);
    EXPECT_EQ(episode.itemOrEmpty("GroupingMethodFlag"), c.flag);
    // Holds for the two UZ01Z cases as well: an episode can end without a usable HRG and still
    // carry no finding.
    EXPECT_TRUE(episode.errors.empty()) << ::testing::PrintToString(Describe(episode.errors));
    // Success follows the HRG here, not the error list. The conversion to std::string makes this a
    // comparison of text; two const char pointers would be compared by address.
    EXPECT_EQ(episode.success, std::string(c.hrg) != "UZ01Z");
    EXPECT_EQ(spell->success, episode.success);
  }
}

// A record as the chapter steps would leave it, with each candidate under its own item name, and
// the choice expected from it.
struct SelectionCase {
  const char* name;
  ItemMap candidates;
  bool withError;
  const char* hrg;
  const char* flag;
};

TEST(APCSelectionTest, CandidatesAreTakenInChapterOrderUnlessOneIsAnError) {
  // The pairs fix the order burns, procedure, exception, diagnosis, and put trauma ahead of
  // diagnosis. Position does not protect a good candidate from an error one: FF25Z comes before
  // UZ02Z, yet the result is UZ01Z, the general error code and not the candidate's own.
  const SelectionCase cases[] = {
      {"trauma before diagnosis",
       {{"TraumaHRG", "VA02Z"}, {"DiagHRG", "FF42B"}},
       false,
       "VA02Z",
       "M"},
      {"burns before procedure", {{"BurnHRG", "JB03A"}, {"ProcHRG", "FF25Z"}}, false, "JB03A", "B"},
      {"procedure before exception",
       {{"ProcHRG", "FF25Z"}, {"ExceptHRG", "WD11Z"}, {"DiagHRG", "FF42B"}},
       false,
       "FF25Z",
       "P"},
      {"exception before diagnosis",
       {{"ExceptHRG", "WD11Z"}, {"DiagHRG", "FF42B"}},
       false,
       "WD11Z",
       "G"},
      {"diagnosis alone", {{"DiagHRG", "FF42B"}}, false, "FF42B", "D"},
      {"an empty candidate is passed over",
       {{"TraumaHRG", ""}, {"DiagHRG", "FF42B"}},
       false,
       "FF42B",
       "D"},
      {"a later error candidate",
       {{"ProcHRG", "FF25Z"}, {"DiagHRG", "UZ02Z"}},
       false,
       "UZ01Z",
       "U"},
      {"no candidate", {}, false, "UZ01Z", "U"},
      {"an error on the record", {{"DiagHRG", "FF42B"}}, true, "UZ01Z", "U"},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    EpisodeRecord record;
    record.items = c.candidates;
    // The candidate in this case, FF42B, would win by itself, so the error on the record is all
    // that can turn the result into UZ01Z.
    if (c.withError) record.errors.emplace_back("Diagnosis", "X", kMessageInvalid, kSectionEpisode);
    APCProcessor::selectEpisodeHrg(record);
    EXPECT_EQ(record.itemOrEmpty("HRG"), c.hrg);
    EXPECT_EQ(record.itemOrEmpty("GroupingMethodFlag"), c.flag);
  }
}

struct FindingCase {
  const char* name;
  EpisodeRecord episode;
  std::vector<std::string> errors;  // Describe() of the episode's errors
};

// Takes the episode by value, so the caller's record is untouched and a temporary can be passed
// straight in. Only single items can be removed this way; the code lists are held in arrays.
EpisodeRecord Without(EpisodeRecord episode, const char* item) {
  episode.items.erase(item);
  return episode;
}

TEST_F(APCEpisodeTest, EveryFindingFailsTheEpisode) {
  // A finding reads as item, message code, rejected value and position in the list, counted from
  // 0, with one more number at the end. Diagnosis:3:K999:1:0 is thus message 3 for K999, the
  // second diagnosis. The value stays blank for something missing, and the position stays blank
  // for an item that is not a list.
  const FindingCase cases[] = {
      {"no identifier and no diagnosis",
       Without(ApcEpisode("01", {}), "Id"),
       {"Id:2:::0", "Diagnosis:2::0:0"}},
      {"a blank first diagnosis stops the upper-casing",
       ApcEpisode("01", {"", "k358"}),
       {"Diagnosis:2::0:0", "Diagnosis:3:k358:1:0"}},
      {"an unknown diagnosis", ApcEpisode("01", {"K358", "K999"}), {"Diagnosis:3:K999:1:0"}},
      {"a missing required item", Without(ApcEpisode("01", {"K358"}), "SEX"), {"SEX:2:::0"}},
      {"an invalid age", ApcEpisode("01", {"K358"}, {}, {{"Age", "130"}}), {"Age:3:130::0"}},
      {"an episode number outside the list", ApcEpisode("99", {"K358"}), {"Id:3:99::0"}},
      {"an invalid primary diagnosis", ApcEpisode("01", {"B962"}), {"Diagnosis:4:B962:0:0"}},
      {"a poorly coded primary diagnosis", ApcEpisode("01", {"R69X"}), {"Diagnosis:5:R69X:0:0"}},
      {"a diagnosis conflicting with age", ApcEpisode("01", {"P599"}), {"Diagnosis:17:P599:0:0"}},
      {"a diagnosis conflicting with the site",
       ApcEpisode("01", {"N40X"}, {}, {{"SEX", "2"}}),
       {"Diagnosis:18:N40X:0:0"}},
      {"a burn of no body region", ApcEpisode("01", {"T300"}), {"Diagnosis:19:::0"}},
      {"an invalid dominant procedure",
       ApcEpisode("01", {"K358"}, {"X999"}),
       {"Procedure:11:X999:0:0"}},
      {"a poorly coded dominant procedure",
       ApcEpisode("01", {"K358"}, {"G451", "X998"}),
       {"Procedure:12:X998:1:0"}},
      {"an invalid unbundled procedure",
       ApcEpisode("01", {"K358"}, {"X719"}),
       {"Procedure:11:X719:0:0"}},
      {"a poorly coded unbundled procedure",
       ApcEpisode("01", {"K358"}, {"G451", "X709"}),
       {"Procedure:12:X709:1:0"}},
      {"an error-chapter global exception",
       ApcEpisode("01", {"W19X"}),
       {"EPISODE:1:Global exception grouped to chaper U::0"}},
  };
  for (const FindingCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto spell = grouper().Group({c.episode});
    const EpisodeRecord& episode = spell->episodes[0];
    // Compares the complete list in order, so an additional finding fails the case just as a
    // missing one does.
    EXPECT_EQ(Describe(episode.errors), c.errors);
    EXPECT_FALSE(episode.success);
    // Several of these episodes hold K358, which groups to FF42B when nothing is wrong; the
    // finding alone takes that result away.
    EXPECT_EQ(episode.itemOrEmpty("HRG"), "UZ01Z");
    EXPECT_EQ(episode.itemOrEmpty("GroupingMethodFlag"), "U");
    EXPECT_FALSE(spell->success);
  }
}

TEST_F(APCEpisodeTest, ValidationNormalisesWhatItCan) {
  // Small letters are mended silently, while the age and the duration are each reported and then
  // replaced, so one call shows both treatments.
  auto spell = grouper().Group(
      {ApcEpisode("01", {"k358", "e119"}, {"h011", "y752"}, {{"Age", "130"}, {"EpiDur", "abc"}})});
  const EpisodeRecord& episode = spell->episodes[0];
  EXPECT_EQ(episode.arrays.at("Diagnosis"), (StringList{"K358", "E119"}));
  // Upper-cased before the combination step read them.
  EXPECT_EQ(episode.arrays.at("ProcedureOld"), (StringList{"H011", "Y752"}));
  // The joined form can only appear if the combination step saw capitals, since the codes were
  // sent as h011 and y752.
  EXPECT_EQ(episode.itemOrEmpty("DGVP"), "H011+Y752");
  // Invalid values are reported as received and replaced for the later steps.
  EXPECT_EQ(Describe(episode.errors),
            (std::vector<std::string>{"Age:3:130::0", "EpiDur:3:abc::0"}));
  EXPECT_EQ(episode.itemOrEmpty("Age"), "0");
  // Holds the replacement and not the abc that was sent, because validation puts 0 into EpiDur
  // before the duration step copies it here. Swapping those two steps would change this value.
  EXPECT_EQ(episode.itemOrEmpty("EpiDurValue"), "0");
  EXPECT_EQ(episode.itemOrEmpty("EpiDurV"), "F");
}

// Only small letters become capitals, whatever the code's length and wherever
// they stand; the bytes around the capitals and digits and those from 0x80 on
// stay as they are.
TEST_F(APCEpisodeTest, CodesAreUpperCasedLetterByLetter) {
  // The marks are the direct neighbours of the letter and digit ranges: @ and [ around the
  // capitals, the backquote and { around the small letters, / and : around the digits. An
  // off-by-one range check would alter one of them. Lengths run from 2 to 13, and 12345678z has
  // its only letter in the ninth byte.
  const StringList sent = {"K358",        "k35x",     "K358abc",       "K35@",  "AB[9",
                           "A/:Z",        "A`{Z",     "k35.8",         "z1",    "12345678z",
                           "Z\xC3\xA9Z9", "abcdefgh", "ABCDEFGHIJKLM", "a1b2c3"};
  const StringList expected = {"K358",        "K35X",     "K358ABC",       "K35@",  "AB[9",
                               "A/:Z",        "A`{Z",     "K35.8",         "Z1",    "12345678Z",
                               "Z\xC3\xA9Z9", "ABCDEFGH", "ABCDEFGHIJKLM", "A1B2C3"};
  // The first code must not be blank, as a blank first diagnosis stops the upper-casing. Only the
  // lists are compared below; the findings these made-up codes may cause do not matter here.
  auto spell = grouper().Group({ApcEpisode("01", sent, {"h011"})});
  EXPECT_EQ(spell->episodes[0].arrays.at("Diagnosis"), expected);
  EXPECT_EQ(spell->episodes[0].arrays.at("Procedure"), (StringList{"H011"}));
}

TEST_F(APCEpisodeTest, AnEpisodeThatFailsValidationIsStillGroupedStepByStep) {
  // The missing SEX is the one fault. H011 and K358 still give their procedure and diagnosis
  // candidates, and the unbundled list and PBC are filled too; only the final selection turns to
  // UZ01Z.
  auto spell = grouper().Group({Without(ApcEpisode("01", {"K358"}, {"H011", "X723"}), "SEX")});
  const EpisodeRecord& episode = spell->episodes[0];
  EXPECT_EQ(episode.itemOrEmpty("ProcHRG"), "FF25Z");
  EXPECT_EQ(episode.itemOrEmpty("DiagHRG"), "FF42B");
  EXPECT_EQ(episode.arrays.at("UnbundledHRG"), (StringList{"SB14Z"}));
  EXPECT_EQ(episode.itemOrEmpty("PBC"), "PBC13X");
  EXPECT_EQ(episode.itemOrEmpty("HRG"), "UZ01Z");
  EXPECT_FALSE(episode.success);
}

TEST_F(APCEpisodeTest, AnUnbundledErrorRowFailsTheEpisodeWithoutAFinding) {
  const struct {
    const char* name;
    EpisodeRecord episode;
  } cases[] = {
      {"radiotherapy row", ApcEpisode("01", {"K358"}, {"X729"})},
      {"treatment function row", ApcEpisode("01", {"K358"}, {}, {{"TRETSPEF", "960"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto spell = grouper().Group({c.episode});
    const EpisodeRecord& episode = spell->episodes[0];
    // The failure shows only in the unbundled list and the final HRG. Code that looks for failed
    // episodes by their errors alone would pass over this one, so success has to be read as well.
    EXPECT_TRUE(episode.errors.empty());
    EXPECT_EQ(episode.arrays.at("UnbundledHRG"), (StringList{"UZ01Z"}));
    EXPECT_EQ(episode.itemOrEmpty("DiagHRG"), "FF42B");
    EXPECT_EQ(episode.itemOrEmpty("HRG"), "UZ01Z");
    EXPECT_FALSE(episode.success);
  }
}

// The items before the duration step and what it must leave: the net duration, the list that rules
// read, and the reported duration. The list holds the net duration, then critical care,
// rehabilitation and SPC days.
struct DurationCase {
  const char* name;
  ItemMap items;
  const char* epiDur;
  StringList epiDurArray;
  const char* reporting;
};

TEST(APCDurationsTest, NetDurationAndTheItemsRulesRead) {
  // In the first case 10 - 4 - 3 - 5 gives -2, which is held at 0; CLASSPAT 1 then reports at
  // least 1 day, while CLASSPAT 2 reports 0. Blank critical care and rehabilitation days stay
  // blank in the list, but blank SPC days become 0. In the last case, taking off -5 would pass the
  // largest 32-bit value, so the result stays at 2147483647.
  const DurationCase cases[] = {
      {"days under other care are taken off",
       {{"EpiDur", "10"},
        {"CRITICALCAREDAYS", "4"},
        {"REHABILITATIONDAYS", "3"},
        {"SPCDAYS", "5"},
        {"CLASSPAT", "1"}},
       "0",
       {"0", "4", "3", "5"},
       "1"},
      {"a day case reports no day",
       {{"EpiDur", "10"},
        {"CRITICALCAREDAYS", "4"},
        {"REHABILITATIONDAYS", "3"},
        {"SPCDAYS", "5"},
        {"CLASSPAT", "2"}},
       "0",
       {"0", "4", "3", "5"},
       "0"},
      {"blank day counts",
       {{"EpiDur", "6"}, {"CRITICALCAREDAYS", ""}, {"REHABILITATIONDAYS", ""}, {"SPCDAYS", ""}},
       "6",
       {"6", "", "", "0"},
       "6"},
      {"absent day counts are read as blank", {{"EpiDur", "2"}}, "2", {"2", "", "", "0"}, "2"},
      {"numbers are read up to the first other character",
       {{"EpiDur", "12abc"}, {"CRITICALCAREDAYS", "2x"}},
       "10",
       {"10", "2x", "", "0"},
       "10"},
      {"no number at all", {{"EpiDur", "abc"}, {"CLASSPAT", "1"}}, "0", {"0", "", "", "0"}, "1"},
      {"negative days do not lengthen beyond the range",
       {{"EpiDur", "2147483647"}, {"CRITICALCAREDAYS", "-5"}},
       "2147483647",
       {"2147483647", "-5", "", "0"},
       "2147483647"},
  };
  for (const DurationCase& c : cases) {
    SCOPED_TRACE(c.name);
    EpisodeRecord episode;
    episode.items = c.items;
    // Copied before the call, because the step overwrites EpiDur with the net duration and keeps
    // the received text only in EpiDurValue.
    const std::string received = episode.itemOrEmpty("EpiDur");
    APCProcessor::prepareEpisodeDurations(episode);
    EXPECT_EQ(episode.itemOrEmpty("EpiDur"), c.epiDur);
    EXPECT_EQ(episode.itemOrEmpty("EpiDurValue"), received);
    EXPECT_EQ(episode.arrays.at("EpiDurArray"), c.epiDurArray);
    EXPECT_EQ(episode.itemOrEmpty("ReportingEpiDur"), c.reporting);
    EXPECT_EQ(episode.itemOrEmpty("SpellReportFlag"), "0");
  }
}

TEST(APCDurationsTest, ProcedureOldKeepsWhatIsAlreadyThere) {
  EpisodeRecord fresh;
  fresh.arrays["Procedure"] = {"H011", "Y752"};
  APCProcessor::prepareEpisodeDurations(fresh);
  EXPECT_EQ(fresh.arrays.at("ProcedureOld"), (StringList{"H011", "Y752"}));

  // A ProcedureOld that is already present wins over a fresh copy of Procedure, so W461 survives
  // although the procedure list says H011.
  EpisodeRecord given;
  given.arrays["Procedure"] = {"H011"};
  given.arrays["ProcedureOld"] = {"W461"};
  APCProcessor::prepareEpisodeDurations(given);
  EXPECT_EQ(given.arrays.at("ProcedureOld"), (StringList{"W461"}));

  // With no procedures at all, both lists are still created, empty, so later readers find them
  // present.
  EpisodeRecord none;
  APCProcessor::prepareEpisodeDurations(none);
  EXPECT_EQ(none.arrays.at("Procedure"), StringList{});
  EXPECT_EQ(none.arrays.at("ProcedureOld"), StringList{});
}

struct AdmissionCase {
  const char* name;
  ItemMap items;
  ItemMap expected;  // "<absent>" for an item that must not exist
};

TEST(APCAdmissionItemsTest, AgeTypeAndAdmissionType) {
  // The child range ends at 18. An age without a usable 32-bit number stores an empty AgeType,
  // whereas an empty age stores none. For admissions, methods 11 to 13 let the classification
  // choose among ELE, DAY and REG; 21 and 31 both give NON, but only 21 also sets AdmiTypeNE to
  // EMR. A blank method leaves both items unset.
  const AdmissionCase cases[] = {
      {"child", {{"PSSAge", "18"}}, {{"AgeType", "Child"}, {"AdmiType", "<absent>"}}},
      {"adult", {{"PSSAge", "19"}}, {{"AgeType", "Adult"}}},
      {"leading blanks and trailing text", {{"PSSAge", "  40 years"}}, {{"AgeType", "Adult"}}},
      {"no digits", {{"PSSAge", "old"}}, {{"AgeType", ""}}},
      {"beyond 32 bits", {{"PSSAge", "99999999999"}}, {{"AgeType", ""}}},
      {"an empty age leaves the type alone", {{"PSSAge", ""}}, {{"AgeType", "<absent>"}}},
      {"emergency ordinary admission",
       {{"PSSCLASSPAT", "1"}, {"ADMIMETH", "21"}},
       {{"AdmiType", "NON"}, {"AdmiTypeNE", "EMR"}}},
      {"elective day case",
       {{"PSSCLASSPAT", "2"}, {"ADMIMETH", "11"}},
       {{"AdmiType", "DAY"}, {"AdmiTypeNE", ""}}},
      {"elective ordinary admission",
       {{"PSSCLASSPAT", "1"}, {"ADMIMETH", "12"}},
       {{"AdmiType", "ELE"}, {"AdmiTypeNE", ""}}},
      {"regular attender",
       {{"PSSCLASSPAT", "4"}, {"ADMIMETH", "13"}},
       {{"AdmiType", "REG"}, {"AdmiTypeNE", ""}}},
      {"other classification",
       {{"PSSCLASSPAT", "5"}, {"ADMIMETH", "11"}},
       {{"AdmiType", "<absent>"}, {"AdmiTypeNE", ""}}},
      {"maternity admission",
       {{"PSSCLASSPAT", "1"}, {"ADMIMETH", "31"}},
       {{"AdmiType", "NON"}, {"AdmiTypeNE", ""}}},
      {"no admission method",
       {{"PSSCLASSPAT", "1"}, {"ADMIMETH", ""}},
       {{"AdmiType", "<absent>"}, {"AdmiTypeNE", "<absent>"}}},
  };
  for (const AdmissionCase& c : cases) {
    SCOPED_TRACE(c.name);
    EpisodeRecord record;
    record.items = c.items;
    APCProcessor::deriveAdmissionItems(record);
    // Only the items a case names are checked, so a case says nothing about other items the step
    // may set.
    for (const auto& [name, value] : c.expected) {
      if (value == "<absent>") {
        // A null pointer means the item was never stored, which is a different outcome from the
        // empty text other cases expect.
        EXPECT_EQ(record.findItem(name), nullptr) << name;
      } else {
        EXPECT_EQ(record.itemOrEmpty(name), value) << name;
      }
    }
  }
}

TEST(APCDiagnosisCCTest, RestatementsOfThePrimaryDiagnosisAreLeftOut) {
  EpisodeRecord record;
  record.arrays["Diagnosis"] = {"K358", "K359", "K358", "K35", "E119"};
  record.arrays["DiagnosisCC"] = {"X"};
  APCProcessor::deriveDiagnosisCC(record);
  // The X that was there stays in front, as the step appends. Of the two K358 one remains, and
  // K359 is dropped as a restatement, but K35 is kept: sharing the first three characters is not
  // enough for a code that has only three.
  EXPECT_EQ(record.arrays.at("DiagnosisCC"), (StringList{"X", "K358", "K35", "E119"}));

  EpisodeRecord empty;
  APCProcessor::deriveDiagnosisCC(empty);
  EXPECT_EQ(empty.arrays.at("Diagnosis"), StringList{});
  EXPECT_EQ(empty.arrays.at("DiagnosisCC"), StringList{});
}

TEST_F(APCEpisodeTest, ComplicationsAreReadFromTheDerivedList) {
  // K358 and K359 score as complications, but not when they restate the
  // primary diagnosis.
  auto restated = grouper().Group({ApcEpisode("01", {"K358", "K358", "K359"})});
  // Both later codes restate K358, so no complication is left to score and the HRG stays at FF42B,
  // as for K358 alone.
  EXPECT_EQ(restated->episodes[0].itemOrEmpty("HRG"), "FF42B");
  auto other = grouper().Group({ApcEpisode("01", {"K358", "K359", "E119"})});
  // K359 is dropped here too; it is E119 that remains and moves the result to FF42A.
  EXPECT_EQ(other->episodes[0].itemOrEmpty("HRG"), "FF42A");
}

}  // namespace
}  // namespace talvik::test
