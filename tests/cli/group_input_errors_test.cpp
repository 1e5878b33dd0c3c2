// Bad input never stops talvik group and never loses a record: every input
// record gets exactly one output record, in its place, and a warning names
// the line of each one that could not be grouped.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli/group_test_support.h"

namespace talvik::test {
namespace {

const char kGood[] =
    R"({"Group":"EM","Spell":{"Id":"G","Episodes":[{"Id":"1","Age":"40","Invest":["13","03"],"Treat":["11","01"]}]}})";

// An emergency attendance with `count` episodes.
std::string EmergencySpell(int count) {
  std::string episodes;
  for (int i = 0; i < count; ++i) {
    episodes += std::string(i ? "," : "") + R"({"Id":")" + std::to_string(i) + R"(","Age":"40"})";
  }
  return R"({"Group":"EM","Spell":{"Id":"E","Episodes":[)" + episodes + "]}}";
}

struct BadLine {
  std::string text;
  std::string problem;  // in the warning and in the error record; empty: a good line
};

TEST(GroupInputErrorsTest, JsonLinesAreAllAccountedFor) {
  const std::vector<BadLine> lines = {
      {kGood, ""},
      {"not json", "is not valid JSON"},
      {R"({"Group":"EM","Spell":{"Id":"T"}} trailing)", "is not valid JSON"},
      {R"({"Group":"RENAL","Spell":{"Id":"R","Episodes":[{"Id":"1"}]}})",
       "names an unknown grouping method \"RENAL\""},
      {R"({"Spell":{"Id":"N"}})", "names no grouping method"},
      {R"(["Group","EM"])", "is not a JSON object"},
      {std::string(R"({"Group":"EM","Spell":{"Id":"Z)") + '\0' + R"("}})", "holds a NUL character"},
      {"{\"Group\":\"EM\",\"Spell\":{\"x\":\"" + std::string(9u << 20, 'x') + "\"}}",
       "is longer than"},
      // Four times the most episodes any mode expects (87) is the limit.
      {EmergencySpell(349), "has more than 348 episodes, the most one request may hold"},
      {kGood, ""},
  };
  TempDir dir;
  std::string input;
  for (const BadLine& line : lines) input += line.text + "\n";
  input += "\n   \n";  // blank lines are no records
  WriteFile(dir / "in.jsonl", input);
  CommandResult run = RunTalvik({"group", "-j", "2", (dir / "in.jsonl").string()}, dir);
  EXPECT_EQ(run.status, 1) << run.err;
  const std::vector<std::string> out = Lines(run.out);
  ASSERT_EQ(out.size(), lines.size()) << run.out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string where = "line " + std::to_string(i + 1);
    SCOPED_TRACE(where);
    if (lines[i].problem.empty()) {
      EXPECT_EQ(out[i].rfind(R"({"Success":true,"Id":"G")", 0), 0u) << out[i];
      EXPECT_EQ(run.err.find(where + " "), std::string::npos);
      continue;
    }
    // A record that parses keeps its spell's Id, for joining back.
    const std::string id = lines[i].text == R"({"Spell":{"Id":"N"}})" ? R"("Id":"N",)"
                           : lines[i].text == EmergencySpell(349)     ? R"("Id":"E",)"
                                                                      : "";
    EXPECT_EQ(out[i].rfind(R"({"Success":false,)" + id + R"("Errors":[{"Field":")", 0), 0u)
        << out[i];
    EXPECT_NE(run.err.find("warning: " + where + " " + lines[i].problem), std::string::npos)
        << run.err;
  }
  EXPECT_NE(run.err.find("records written as error records: 8"), std::string::npos) << run.err;
}

// The plug-in copies a request's bytes into its response as they are; the
// command writes those that are not UTF-8 as U+FFFD, so that every line is
// JSON to any reader. A byte-order mark before the first line is passed over.
TEST(GroupInputErrorsTest, EveryOutputLineIsUtf8JsonAndAByteOrderMarkIsPassedOver) {
  std::string good = kGood;
  const auto withId = [](std::string text, const std::string& id) {
    return text.replace(text.find("\"Id\":\"") + 6, 1, id);
  };
  struct Case {
    std::string line;
    std::string id;  // as written
  };
  const std::vector<Case> cases = {
      {"\xEF\xBB\xBF" + good, "G"},
      {withId(good, "G\xFF\xFEH"), "G\xEF\xBF\xBD\xEF\xBF\xBDH"},  // bytes no character begins with
      {withId(good, "G\xC3\xA9\xE2\x82"), "G\xC3\xA9\xEF\xBF\xBD"},  // a character cut short
      {withId(good, "G\xED\xA0\x80"), "G\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {withId(EmergencySpell(349), "E\xC0\xAF"), "E\xEF\xBF\xBD\xEF\xBF\xBD"},   // an overlong form
  };
  TempDir dir;
  std::string input;
  for (const Case& c : cases) input += c.line + "\n";
  WriteFile(dir / "in.jsonl", input);
  CommandResult run = RunTalvik({"group", "-q", (dir / "in.jsonl").string()}, dir);
  EXPECT_EQ(run.status, 1) << run.err;  // the last line is an error record
  const std::vector<std::string> out = Lines(run.out);
  ASSERT_EQ(out.size(), cases.size()) << run.out;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i + 1);
    rapidjson::Document document;
    document.Parse<rapidjson::kParseValidateEncodingFlag>(out[i].c_str());
    ASSERT_FALSE(document.HasParseError()) << out[i];
    ASSERT_TRUE(document.IsObject() && document.HasMember("Id")) << out[i];
    EXPECT_EQ(document["Id"].GetString(), cases[i].id);
    EXPECT_EQ(document["Success"].GetBool(), i + 1 < cases.size()) << out[i];
  }
  EXPECT_NE(RunTalvik({"group", "--help"}, dir).out.find("not UTF-8 become\n  U+FFFD"),
            std::string::npos);
}

TEST(GroupInputErrorsTest, ASpellIsSuccessfulOnlyWhenEveryEpisodeIs) {
  // The spell succeeds while both its episodes fail.
  TempDir dir;
  std::string first;
  std::getline(std::ifstream(std::string(TALVIK_SOURCE_DIR) + "examples/ncc-errors.jsonl"), first);
  WriteFile(dir / "in.jsonl", first + "\n" + kGood + "\n");
  CommandResult run = RunTalvik({"group", (dir / "in.jsonl").string()}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind(R"({"Success":true,)", 0), 0u) << run.out;
  EXPECT_NE(run.err.find("grouped successfully: 1 spell; with errors: 1 spell"), std::string::npos)
      << run.err;
}

TEST(GroupInputErrorsTest, CsvRowsAreAllAccountedForInPlace) {
  const std::string header = "SpellId,EpisodeId,Group,Age,Invest,Treat";
  const std::vector<BadLine> rows = {
      {"A,1,EM,40,13;03,11;01", ""},
      {"B,1,EM,40", "has 4 cells where the header has 6"},
      {"C,1,EM,40,13,11,extra", "has 7 cells where the header has 6"},
      {"D,1,EM,\"40,13,11", "has a quoted cell at character 8 that is not closed"},
      {"E,1,EM,\"40\"x,13,11", "has a character after the closing quote"},
      {"F,1,XX,40,13,11", "names an unknown grouping method \"XX\""},
      {"G,1,,40,13,11", "names no grouping method"},
      {"H,1,EM," + std::string(9u << 20, '4') + ",13,11", "is longer than"},
      {"I,1,EM,40,13;03,11;01", ""},
  };
  TempDir dir;
  std::string input = header + "\r\n";
  for (const BadLine& row : rows) input += row.text + "\r\n";
  input += "\n";
  WriteFile(dir / "in.csv", input);
  CommandResult run = RunTalvik({"group", "-j", "3", (dir / "in.csv").string()}, dir);
  EXPECT_EQ(run.status, 1) << run.err;
  const std::vector<std::string> out = Lines(run.out);
  ASSERT_EQ(out.size(), rows.size() + 1) << run.out;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string where = "line " + std::to_string(i + 2);
    SCOPED_TRACE(where);
    const std::string& row = out[i + 1];
    // Keys first, in input order; a line too long to keep has none to show.
    const bool oversized = rows[i].problem == "is longer than";
    EXPECT_EQ(row.substr(0, 1), oversized ? "," : rows[i].text.substr(0, 1));
    if (rows[i].problem.empty()) {
      EXPECT_NE(row.find(",true,VB01Z,"), std::string::npos) << row;
      continue;
    }
    EXPECT_NE(run.err.find("warning: " + where + " " + rows[i].problem), std::string::npos)
        << run.err;
    EXPECT_NE(row.find(",false,"), std::string::npos) << row;
  }
}

TEST(GroupInputErrorsTest, UnreadableRowsTakeNoPartInSpells) {
  // The broken row inside spell S does not end it: S lost an episode, so
  // none of its rows is grouped, and the broken row keeps its place.
  TempDir dir;
  WriteFile(dir / "in.csv",
            "SpellId,EpisodeId,Age,Invest\n"
            "S,1,40,13\n"
            "S,2\n"
            "S,3,40,13\n"
            "T,1,40,13\n");
  CommandResult run = RunTalvik({"group", "-q", "--mode", "EM", (dir / "in.csv").string()}, dir);
  EXPECT_EQ(run.status, 1) << run.err;
  const std::vector<std::string> out = Lines(run.out);
  ASSERT_EQ(out.size(), 5u) << run.out;
  EXPECT_EQ(out[1].rfind("S,1,EM,", 0), 0u) << out[1];
  EXPECT_EQ(out[2].rfind("S,2,,,", 0), 0u) << out[2];
  EXPECT_NE(out[2].find("INPUT: line 3 has 2 cells"), std::string::npos) << out[2];
  EXPECT_EQ(out[3].rfind("S,3,EM,", 0), 0u) << out[3];
  EXPECT_NE(out[1].find("INPUT: line 2 is in spell S, whose line 3"), std::string::npos) << out[1];
  EXPECT_NE(out[3].find("INPUT: line 4 is in spell S, whose line 3"), std::string::npos) << out[3];
  EXPECT_EQ(out[1].find("Spell.Errors"), std::string::npos);
  EXPECT_EQ(out[4].rfind("T,1,EM,true,", 0), 0u) << out[4];
}

}  // namespace
}  // namespace talvik::test
