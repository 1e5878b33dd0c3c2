// talvik group --explain: JSON lines carry each record's explanation beside the
// plain result; CSV rows end with the path on one line.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "cli/group_test_support.h"

namespace talvik::test {
namespace {

// The line with every "Explain" member taken out, written compactly.
std::string WithoutExplain(const std::string& line) {
  // Parsing and writing again gives compact text, so the result can equal the plain line only if
  // that line is compact too. RemoveMember fills the gap with the last member, so the order of the
  // others survives only while "Explain" stands last or next to last.
  rapidjson::Document document;
  document.Parse(line.c_str());
  // A line that holds no JSON object has nothing to take out and is compared as it is.
  if (!document.IsObject()) return line;
  document.RemoveMember("Explain");
  if (document.HasMember("Episodes") && document["Episodes"].IsArray()) {
    for (auto& episode : document["Episodes"].GetArray()) episode.RemoveMember("Explain");
  }
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  document.Accept(writer);
  return buffer.GetString();
}

TEST(GroupExplainTest, JsonLinesAreThePlainResultsWithTheirExplanations) {
  TempDir dir;
  const std::string input =
      ReadFile(std::string(TALVIK_SOURCE_DIR) + "examples/apc-episodes.jsonl") +
      ReadFile(std::string(TALVIK_SOURCE_DIR) + "examples/em-pairs.jsonl") + "not a request\n";
  // The input ends with a line that is no request, so the run also covers a record without an
  // explanation. The expected status is therefore taken from the plain run.
  WriteFile(dir / "in.jsonl", input);
  const CommandResult plain = RunTalvik({"group", "-q", (dir / "in.jsonl").string()}, dir);
  const CommandResult explained =
      RunTalvik({"group", "-q", "--explain", (dir / "in.jsonl").string()}, dir);
  EXPECT_EQ(explained.status, plain.status) << explained.err;
  const std::vector<std::string> plainLines = Lines(plain.out);
  const std::vector<std::string> explainedLines = Lines(explained.out);
  ASSERT_EQ(explainedLines.size(), plainLines.size());
  for (size_t i = 0; i < plainLines.size(); ++i) {
    EXPECT_EQ(WithoutExplain(explainedLines[i]), plainLines[i]) << i + 1;
    // A line containing "INPUT" in quotes stands for a record that could not be read. The
    // comparison below works both ways: such a line must have no explanation, and the others must
    // have one.
    const bool grouped = plainLines[i].find("\"INPUT\"") == std::string::npos;
    EXPECT_EQ(explainedLines[i].find("\"Explain\":{\"HRG\":") != std::string::npos, grouped)
        << explainedLines[i];
  }
}

TEST(GroupExplainTest, CsvRowsEndWithTheirPaths) {
  TempDir dir;
  WriteFile(dir / "in.csv",
            "SpellId,EpisodeId,Group,PROCODET,Age,SEX,CLASSPAT,ADMISORC,ADMIMETH,DISDEST,DISMETH,"
            "EpiDur,MAINSPEF,TRETSPEF,Diagnosis,Procedure\n"
            "S1,01,APC,RX1,40,1,1,19,21,19,1,2,100,100,K358,H011\n"
            "S2,01,APC,short row\n");
  const CommandResult plain = RunTalvik({"group", "-q", (dir / "in.csv").string()}, dir);
  const CommandResult run = RunTalvik({"group", "-q", "--explain", (dir / "in.csv").string()}, dir);
  EXPECT_EQ(run.status, plain.status) << run.err;
  const std::vector<std::string> plainRows = Lines(plain.out);
  const std::vector<std::string> rows = Lines(run.out);
  ASSERT_EQ(rows.size(), 3u) << run.out;
  ASSERT_EQ(plainRows.size(), 3u);
  // The option adds two columns at the end, one for the spell and one for the episode, and leaves
  // the plain header untouched.
  EXPECT_EQ(rows[0], plainRows[0] + ",Spell.Why,Why");
  // Every row keeps its plain cells; the unreadable one gets empty paths.
  for (size_t i = 1; i < rows.size(); ++i) {
    EXPECT_TRUE(rows[i].starts_with(plainRows[i] + ",")) << rows[i];
  }
  // Two commas add two empty cells, which keeps the unreadable row as wide as the header.
  EXPECT_EQ(rows[2], plainRows[2] + ",,");
  EXPECT_NE(rows[1].find("Procedure chapter: dominant procedure H011 gives ProcHRG FF25B"),
            std::string::npos)
      << rows[1];
  EXPECT_TRUE(rows[1].ends_with(" > FF25B")) << "the path ends with the HRG reached: " << rows[1];
}

}  // namespace
}  // namespace talvik::test
