// The findings of a report, each with a case: what is found in a record,
// what Talvik did with it as the response shows, and that a record without
// it finds nothing; and that the quick look that lets most spells go
// unread never passes over a spell with a finding.
#include "host/report/finding_detector.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo_tables.h"
#include "host/report/spell_outline.h"
#include "report_fixture.h"

namespace talvik::host {
namespace {

// Builds one-episode records, groups and reports them, and compares the findings in the tally with
// what each case expects. Apc and Acc write the JSON lines. The parameterised test passes each
// FindingCase through the inherited ReportJson or ReportCsv, and the dotted-code test does the
// same with a table set of its own. CleanRecordTest reuses the builders for records that should
// yield nothing, then calls FindingDetector directly on the example requests to hold
// MayHoldFindings to its results. The table set, catalog and inputs are static members that
// ReportFixture creates before a suite and deletes after it.
std::string Apc(const std::string& episode) {
  return "{\"Group\":\"APC\",\"Spell\":{\"Id\":\"S1\",\"Episodes\":[{\"PROCODET\":\"RX1\","
         "\"Age\":\"34\",\"SEX\":\"2\",\"CLASSPAT\":\"1\",\"ADMISORC\":\"19\",\"ADMIMETH\":\"21\","
         "\"DISDEST\":\"19\",\"DISMETH\":\"1\",\"EpiDur\":\"1\",\"MAINSPEF\":\"300\","
         "\"TRETSPEF\":\"300\"," +
         episode + "}]}}\n";
}

// Apart from the two dates the record is fixed, so a finding that appears with one pair of dates
// and not with another comes from the dates. The Id is the single digit "1", which this method
// accepts although APC refuses it.
std::string Acc(const std::string& start, const std::string& discharge) {
  return "{\"Group\":\"ACC\",\"Spell\":{\"Id\":\"C1\",\"Episodes\":[{\"Id\":\"1\",\"ACC_CCUF\":"
         "\"01\",\"BCSD\":\"0\",\"ACSD\":\"0\",\"BRSD\":\"0\",\"ARSD\":\"0\",\"RSD\":\"0\","
         "\"NSD\":\"0\",\"DSD\":\"0\",\"LSD\":\"0\",\"CCL2D\":\"1\",\"CCL3D\":\"0\","
         "\"CC_Start_Date\":\"" +
         start + "\",\"CC_Discharge_Date\":\"" + discharge + "\"}]}}\n";
}

// `csv` chooses the reporting path and also the line expected for the example. The last member of
// `key` is its detail: the grouper's message for a refused value, such as "is invalid", or the
// days counted for an unread date, such as "1".
struct FindingCase {
  const char* what;
  std::string input;  // JSON lines, or CSV with its header when `csv`
  bool csv;
  FindingKey key;
  std::string value;  // the most frequent value; empty: none
};

// Both TEST_P and TEST_F tests use this class. GetParam has a value only in the TEST_P ones;
// calling it from a TEST_F test aborts the run.
class FindingDetectorTest : public ReportFixture,
                            public testing::WithParamInterface<FindingCase> {};

TEST_P(FindingDetectorTest, FindsItAndSaysWhatTalvikDid) {
  const FindingCase& c = GetParam();
  const ReportTally tally = c.csv ? ReportCsv(c.input) : ReportJson(c.input);
  // Exactly one finding also shows that the rest of the record, which the case does not vary, adds
  // none. The assertion has to stop the test here, because dereferencing begin() of an empty map
  // is undefined.
  ASSERT_EQ(tally.findings().size(), 1u) << c.what;
  const auto& [key, figure] = *tally.findings().begin();
  EXPECT_EQ(key, c.key) << c.what << ": " << FindingTitle(key) << " / " << key.detail;
  EXPECT_EQ(figure.count, 1u) << c.what;
  EXPECT_EQ(figure.spells, 1u) << c.what;
  const auto top = figure.values.top(1);
  // Unread items and columns are expected to keep no values, so top(1) may be empty and front()
  // must not be called on it; the empty string then matches the case's empty `value`.
  EXPECT_EQ(top.empty() ? std::string() : top.front().first, c.value) << c.what;
  ASSERT_EQ(figure.examples.kept().size(), 1u) << c.what;
  EXPECT_EQ(figure.examples.kept().front().line, c.csv ? 2u : 1u) << c.what;
}

using enum FindingKind;
using enum FindingEffect;

// The two PatientNo cases show how the key depends on the input form: as a JSON member it is a
// kUnreadItem under the mode APC, as a CSV column it is a kUnreadColumn with an empty mode. Cases
// built with Apc give the episode Id themselves, "01" unless the Id is what is being tested, since
// "1" would add a second finding.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindingDetectorTest,
    testing::Values(
        FindingCase{"a dotted code the grouper refuses",
                    Apc("\"Id\":\"01\",\"Diagnosis\":[\"K35.9\"]"),
                    false,
                    {kDottedCode, "APC", "Diagnosis", kRefused, "is invalid"},
                    "K35.9"},
        FindingCase{"a code in small letters, read in capitals",
                    Apc("\"Id\":\"01\",\"Diagnosis\":[\"k359\"]"),
                    false,
                    {kLowerCaseCode, "APC", "Diagnosis", kRead, ""},
                    "k359"},
        FindingCase{"a code in small letters that is invalid in capitals too",
                    Apc("\"Id\":\"01\",\"Diagnosis\":[\"K359\"],\"Procedure\":[\"q999\"]"),
                    false,
                    {kLowerCaseCode, "APC", "Procedure", kRefused, "is invalid"},
                    "q999"},
        FindingCase{"an episode Id refused for its missing leading zero",
                    Apc("\"Id\":\"1\",\"Diagnosis\":[\"K359\"]"),
                    false,
                    {kEpisodeIdZero, "APC", "Id", kRefused, "is invalid"},
                    "1"},
        FindingCase{"a critical care period with dates not in CCYYMMDD counts one day",
                    Acc("2021-04-01", "20210403"),
                    false,
                    {kUnreadDate, "ACC", "CC_Start_Date", kCounted, "1"},
                    "2021-04-01"},
        FindingCase{"a date the grouper refuses",
                    "{\"Group\":\"NCC\",\"Spell\":{\"Id\":\"N1\",\"Episodes\":[{\"Id\":\"1\","
                    "\"CCDate\":\"20210230\",\"DISDATE\":\"20210305\",\"NCC_CCUF\":\"13\","
                    "\"Age_days\":\"2\",\"DISMETH\":\"1\",\"GestLen\":\"40\",\"PerWt\":"
                    "\"3.000\",\"CCAC\":[\"01\"]}]}}\n",
                    false,
                    {kUnreadDate, "NCC", "CCDate", kRefused, "is invalid"},
                    "20210230"},
        FindingCase{"an item the method does not read",
                    "{\"Group\":\"EM\",\"Spell\":{\"Id\":\"E1\",\"Episodes\":[{\"Id\":\"1\","
                    "\"Age\":\"40\",\"Invest\":[\"13\"],\"Treat\":[\"11\"],\"Diagnosis\":"
                    "[\"K359\"]}]}}\n",
                    false,
                    {kUnreadItem, "EM", "Diagnosis", kRead, ""},
                    ""},
        FindingCase{"a JSON member that is no data item",
                    Apc("\"Id\":\"01\",\"Diagnosis\":[\"K359\"],\"PatientNo\":\"7\""),
                    false,
                    {kUnreadItem, "APC", "PatientNo", kRead, ""},
                    ""},
        FindingCase{"a CSV column that is no data item",
                    "SpellId,Group,PatientNo,Age,Invest,Treat\nE1,EM,P7,40,13,11\n",
                    true,
                    {kUnreadColumn, "", "PatientNo", kRead, ""},
                    ""}),
    [](const testing::TestParamInfo<FindingCase>& info) {
      std::string name = info.param.what;
      for (char& c : name) {
        // GoogleTest takes only letters, digits and underscores here and requires unique names, so
        // two descriptions must not differ in punctuation alone. The cast is needed because
        // isalnum is undefined for a negative char.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// A table set whose diagnoses include one written with a dot groups it as
// written: a finding to check, not one to fix.
TEST_F(FindingDetectorTest, ADottedCodeTheTablesAcceptIsGroupedAsWrittenAndToCheck) {
  // Only the validation lists gain a row; the other tables keep their demonstration content. E11.9
  // then goes second in the record, after K358, which those tables already accept.
  test::PlainTables added;
  added.validationLists = "ICD,E11.9\n";
  const test::TableDirectory tables(DemoTablesWith(added));
  const ReportTally tally =
      ReportJsonWith(tables.prefix(), Apc("\"Id\":\"01\",\"Diagnosis\":[\"K358\",\"E11.9\"]"));
  ASSERT_EQ(tally.findings().size(), 1u);
  const auto& [key, figure] = *tally.findings().begin();
  EXPECT_EQ(key,
            (FindingKey{FindingKind::kDottedCode, "APC", "Diagnosis", FindingEffect::kRead, ""}));
  // Severity is worked out from the key alone, so the effect kRead in the key has to carry the
  // fact that the code was accepted.
  EXPECT_EQ(SeverityOf(key), Severity::kShouldCheck);
  EXPECT_EQ(figure.values.top(1).front().first, "E11.9");
  // The grouper refused nothing: the spell was grouped.
  EXPECT_TRUE(tally.errors().empty());
}

class CleanRecordTest : public ReportFixture {};

TEST_F(CleanRecordTest, FindsNothingInRecordsWrittenAsTheClassificationReadsThem) {
  EXPECT_TRUE(ReportJson(Apc("\"Id\":\"01\",\"Diagnosis\":[\"K359\"]")).findings().empty());
  EXPECT_TRUE(ReportJson(Acc("20210401", "20210403")).findings().empty());
  // An Id of one digit that the method takes is no finding.
  EXPECT_TRUE(ReportJson(Acc("20210401", "20210401")).findings().empty());
}

// Every example request: a spell the quick look passes over has no finding.
TEST_F(CleanRecordTest, TheQuickLookNeverPassesOverAFinding) {
  FindingDetector detector(*inputs_, &set_->processor(), false);
  ResponseBuffer buffer(set_->processor());
  size_t withFindings = 0;
  std::string scratch;
  for (const auto& entry : std::filesystem::directory_iterator(TALVIK_SOURCE_DIR "examples")) {
    const std::string name = entry.path().filename().string();
    // Both excluded suffixes also end in ".jsonl", so the first test alone would let those files
    // through.
    if (!name.ends_with(".jsonl") || name.ends_with(".expected.jsonl") ||
        name.ends_with(".explain.jsonl")) {
      continue;
    }
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      rapidjson::Document request, response;
      request.Parse(line.c_str());
      // The string keeps its own copy of the response, so it does not depend on the buffer, which
      // is used again for the next line.
      const std::string answer(buffer.process(line.c_str()));
      response.Parse(answer.c_str());
      // A line that does not parse leaves its document null, so blank or malformed lines are
      // skipped here, before any member is looked up.
      if (!request.IsObject() || !response.IsObject()) continue;
      const std::string mode = request.HasMember("Group") && request["Group"].IsString()
                                   ? request["Group"].GetString()
                                   : "";
      const EpisodeInputs* inputs = inputs_->find(mode);
      if (inputs == nullptr) continue;
      ReportedSpell spell;
      spell.mode = mode;
      // The spell points to documents local to this pass of the loop, so it has to be inspected
      // before the pass ends.
      spell.request = &request;
      spell.requestText = line;
      spell.response = &response;
      spell.responseText = answer;
      spell.lines = {1};
      // A new tally for each line makes an empty findings() a statement about this spell alone.
      ReportTally tally;
      SpellIndex index(nullptr);
      detector.inspect(spell, tally, index);
      ResponseOutline outline;
      const bool outlined = ReadResponseOutline(answer, outline);
      // The check runs one way only: a spell without findings may still be flagged by the quick
      // look, which costs time but loses nothing.
      if (tally.findings().empty()) continue;
      ++withFindings;
      // MayHoldFindings is given the request but not the response, and an Id of "1" is refused for
      // APC yet accepted for ACC. A refused Id is therefore looked for among the errors of the
      // outline.
      const bool idRefused =
          std::any_of(outline.errors.begin(), outline.errors.end(),
                      [](const OutlinedError& error) { return error.field == "Id"; });
      // Any one of three signs is enough to have the spell read whole: an outline that could not
      // be read, a refused Id, or a request text that may hold a finding. The test fails when a
      // spell has a finding and none of them is present.
      EXPECT_TRUE(!outlined || idRefused || MayHoldFindings(line, *inputs, false, scratch)) << line;
    }
  }
  // Guards against an empty pass: if the files were missing or every line was skipped, the loop
  // would check nothing and still succeed.
  EXPECT_GT(withFindings, 10u);
}

}  // namespace
}  // namespace talvik::host
