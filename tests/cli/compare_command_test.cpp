// talvik compare: the two demonstration sets differ on the examples in
// exactly their deliberate changes; the examples' expected responses pass,
// and an altered one fails naming its record; misuse and failures have their
// exit status.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/group_test_support.h"

namespace talvik::test {
namespace {

namespace fs = std::filesystem;

// Both texts are joined in the same file order, so response n belongs to request n.
struct Examples {
  std::string requests;
  std::string expected;
};

// Every example file's requests, and their expected responses, in one.
Examples AllExamples() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(TALVIK_SOURCE_DIR) / "examples")) {
    const std::string name = entry.path().filename().string();
    // An expected or explain file ends in .jsonl as well, so the longer endings have to be ruled
    // out by name.
    if (name.ends_with(".jsonl") && !name.ends_with(".expected.jsonl") &&
        !name.ends_with(".explain.jsonl")) {
      files.push_back(entry);
    }
  }
  std::sort(files.begin(), files.end());
  Examples examples;
  for (const fs::path& file : files) {
    examples.requests += ReadFile(file);
    fs::path expected = file;
    expected.replace_extension(".expected.jsonl");
    examples.expected += ReadFile(expected);
  }
  return examples;
}

// One spell's change of HRG. A set orders and deduplicates by id alone, so a spell found again is
// kept once, with the codes of its first line; comparing two sets uses == and so takes the codes
// into account.
struct Found {
  std::string id;
  std::string from;
  std::string to;
  bool operator<(const Found& other) const { return id < other.id; }
  bool operator==(const Found&) const = default;
};

// Reads the output as one JSON record per line. `first` and `second` are the member names of the
// two sides: "A" and "B" for two table sets, "Expected" and "Result" against a file of responses.
std::set<Found> SpellChanges(const std::string& out, const char* first, const char* second) {
  std::set<Found> found;
  for (const std::string& line : Lines(out)) {
    rapidjson::Document record;
    record.Parse(line.c_str());
    EXPECT_TRUE(record.IsObject()) << line;
    // EXPECT does not leave the function, so a line that is no object is skipped here before its
    // members are read.
    if (!record.IsObject()) continue;
    found.insert({record["Id"].GetString(), record[first]["HRG"].GetString(),
                  record[second]["HRG"].GetString()});
  }
  return found;
}

// The input is repeated eight times and compared with one job and with three; both runs must pass
// the same checks and write the same output in the same order. Then the same comparison goes to a
// compressed file, and one set is compared with itself.
TEST(CompareCommandTest, DemonstrationSetsDifferInTheirDeliberateChanges) {
  TempDir dir;
  const Examples examples = AllExamples();
  // Enough copies for several batches, so that the workers share them.
  constexpr size_t kCopies = 8;
  std::string requests;
  for (size_t i = 0; i < kCopies; ++i) requests += examples.requests;
  WriteFile(dir / "in.jsonl", requests);
  const std::set<Found> deliberate = {{"APC-1E-1", "FF26B", "FF26A"},
                                      {"APC-1E-4", "HT11Z", "HT12A"},
                                      {"APC-ME-1", "FF26B", "FF26A"},
                                      {"APC-ME-2", "AA35A", "AA37Z"}};
  std::string first;
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    CommandResult run =
        RunTalvik({"compare", "-j", jobs, "--tables", TALVIK_DEMO_TABLES, "--tables",
                   TALVIK_DEMO_NEXT_TABLES, (dir / "in.jsonl").string(), "--report",
                   (dir / "report.html").string(), "--summary", (dir / "summary.csv").string()},
                  dir);
    EXPECT_EQ(run.status, 1) << run.err;
    // 4 spells times 8 copies: 32 lines. The count is needed beside the set below, in which the
    // copies of a spell fall together.
    EXPECT_EQ(Lines(run.out).size(), deliberate.size() * kCopies);
    EXPECT_EQ(SpellChanges(run.out, "A", "B"), deliberate);
    EXPECT_NE(run.err.find("32 records of 32 spells differ"), std::string::npos) << run.err;
    // Each transition with the spells it was found in, in input order.
    std::string fromFF26B, fromAA35A, fromHT11Z;
    for (size_t i = 0; i < kCopies; ++i) {
      // The semicolon goes between copies and not before the first. Two spells a copy make the 16
      // of this row; the other rows have one a copy and so 8.
      fromFF26B += std::string(i ? ";" : "") + "APC-ME-1;APC-1E-1";
      fromAA35A += std::string(i ? ";" : "") + "APC-ME-2";
      fromHT11Z += std::string(i ? ";" : "") + "APC-1E-4";
    }
    EXPECT_EQ(ReadFile(dir / "summary.csv"), "From,To,Count,Spells\nFF26B,FF26A,16," + fromFF26B +
                                                 "\nAA35A,AA37Z,8," + fromAA35A +
                                                 "\nHT11Z,HT12A,8," + fromHT11Z + "\n");
    const std::string page = ReadFile(dir / "report.html");
    EXPECT_NE(page.find("<svg"), std::string::npos);
    EXPECT_NE(page.find("<td>HT11Z <span class=\"words\">Bilateral total hip replacement</span>"
                        "</td><td>HT12A <span class=\"words\">"),
              std::string::npos);
    // The run with one job sets the reference; it is also what the unpacked file is held against
    // after the loop.
    if (first.empty()) first = run.out;
    EXPECT_EQ(run.out, first) << "the output depends on the number of jobs";
  }

  // Written compressed when the name says so.
  CommandResult packed = RunTalvik(
      {"compare", "-q", "--tables", TALVIK_DEMO_TABLES, "--tables", TALVIK_DEMO_NEXT_TABLES,
       (dir / "in.jsonl").string(), "-o", (dir / "changed.jsonl.gz").string()},
      dir);
  EXPECT_EQ(packed.status, 1) << packed.err;
  EXPECT_EQ(Gunzip(dir / "changed.jsonl.gz"), first);

  // A set compared with itself differs in nothing; --all writes every record.
  CommandResult same = RunTalvik({"compare", "-q", "--all", "--tables", TALVIK_DEMO_TABLES,
                                  "--tables", TALVIK_DEMO_TABLES, (dir / "in.jsonl").string()},
                                 dir);
  EXPECT_EQ(same.status, 0) << same.err;
  // With --all a line is written for records that agree too, so there are as many as requests, and
  // the status is still 0.
  EXPECT_EQ(Lines(same.out).size(), Lines(requests).size());
  EXPECT_NE(same.out.find(R"("Differences":[])"), std::string::npos);
}

// Here one side is a file of responses instead of a second table set. The untouched file passes
// with no output, and one changed code is reported as one record with its line and id.
TEST(CompareCommandTest, ExpectedResponsesPassAndAnAlteredOneFailsNamingItsRecord) {
  TempDir dir;
  const Examples examples = AllExamples();
  WriteFile(dir / "in.jsonl", examples.requests);
  WriteFile(dir / "expected.jsonl", examples.expected);
  CommandResult pass = RunTalvik({"compare", "-j", "2", "--expected",
                                  (dir / "expected.jsonl").string(), (dir / "in.jsonl").string()},
                                 dir);
  EXPECT_EQ(pass.status, 0) << pass.err;
  EXPECT_EQ(pass.out, "");

  // Line 47 of the examples is APC-1E-4, grouped as HT11Z.
  std::vector<std::string> lines = Lines(examples.expected);
  ASSERT_NE(lines[46].find(R"("Id":"APC-1E-4","HRG":"HT11Z")"), std::string::npos);
  const size_t at = lines[46].find("HT11Z");
  lines[46].replace(at, 5, "HT12A");
  std::string altered;
  for (const std::string& line : lines) altered += line + "\n";
  WriteFile(dir / "altered.jsonl", altered);
  CommandResult fail = RunTalvik(
      {"compare", "--expected", (dir / "altered.jsonl").string(), (dir / "in.jsonl").string()},
      dir);
  EXPECT_EQ(fail.status, 1) << fail.err;
  ASSERT_EQ(Lines(fail.out).size(), 1u) << fail.out;
  EXPECT_NE(fail.out.find(R"({"Line":47,"Group":"APC","Id":"APC-1E-4","Differences":["HRG"])"),
            std::string::npos)
      << fail.out;
  EXPECT_EQ(SpellChanges(fail.out, "Expected", "Result"),
            (std::set<Found>{{"APC-1E-4", "HT12A", "HT11Z"}}));

  // A response missing or left over is a difference too.
  lines.pop_back();
  std::string shorter;
  for (const std::string& line : lines) shorter += line + "\n";
  WriteFile(dir / "shorter.jsonl", shorter);
  WriteFile(dir / "longer.jsonl", examples.expected + lines[0] + "\n");
  for (const char* name : {"shorter.jsonl", "longer.jsonl"}) {
    SCOPED_TRACE(name);
    CommandResult run = RunTalvik(
        {"compare", "-q", "--expected", (dir / name).string(), (dir / "in.jsonl").string()}, dir);
    EXPECT_EQ(run.status, 1) << run.err;
  }
}

TEST(CompareCommandTest, CsvRowsCompareAsResponsesAndASpellChangesOnce) {
  TempDir dir;
  // The first spell has two rows, one for each episode, and the second has one. Within a field,
  // codes are separated by semicolons; the second row of S1 has the extra diagnosis E119 that S2
  // lacks.
  WriteFile(dir / "in.csv",
            "SpellId,EpisodeId,Group,PROCODET,Age,SEX,CLASSPAT,ADMISORC,ADMIMETH,DISDEST,DISMETH,"
            "EpiDur,MAINSPEF,TRETSPEF,Diagnosis,Procedure\n"
            "S1,01,APC,RX1,34,2,1,19,21,19,1,1,300,300,K359,\n"
            "S1,02,APC,RX1,34,2,1,19,21,19,1,3,100,100,K358;E119,H011;Y752\n"
            "S2,01,APC,RX1,34,2,1,19,21,19,1,3,100,100,K358,H011;Y752\n");
  const std::string in = (dir / "in.csv").string();
  CommandResult run = RunTalvik(
      {"compare", "--tables", TALVIK_DEMO_TABLES, "--tables", TALVIK_DEMO_NEXT_TABLES, in,
       "--summary", (dir / "summary.csv").string(), "--report", (dir / "report.html").string()},
      dir);
  EXPECT_EQ(run.status, 1) << run.err;
  // Both rows of S1 carry its new HRG; the second its episode's too. S2 has
  // no CC and stays.
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_TRUE(lines[0].starts_with(
      R"({"Line":2,"Group":"APC","Id":"S1","Differences":["HRG"],"A":{"Id":"S1")"))
      << lines[0];
  EXPECT_NE(
      lines[1].find(R"("Line":3,"Group":"APC","Id":"S1","Differences":["HRG","Episodes[0].HRG"])"),
      std::string::npos);
  EXPECT_EQ(SpellChanges(run.out, "A", "B"), (std::set<Found>{{"S1", "FF26B", "FF26A"}}));
  EXPECT_EQ(ReadFile(dir / "summary.csv"), "From,To,Count,Spells\nFF26B,FF26A,1,S1\n");
  // Two rows changed, of one spell.
  EXPECT_NE(ReadFile(dir / "report.html")
                .find("<tr><td>APC</td><td class=\"n\">3</td><td class=\"n\">2</td>"
                      "<td class=\"n\">2</td><td class=\"n\">1</td></tr>"),
            std::string::npos);

  // What talvik group writes for the rows is what compare expects of them.
  CommandResult grouped = RunTalvik({"group", "-q", in, "-o", (dir / "out.csv").string()}, dir);
  ASSERT_EQ(grouped.status, 0) << grouped.err;
  CommandResult pass =
      RunTalvik({"compare", "-q", "--expected", (dir / "out.csv").string(), in}, dir);
  EXPECT_EQ(pass.status, 0) << pass.out << pass.err;
  std::string altered = ReadFile(dir / "out.csv");
  // The first FF42B is in the first data row, as the episode's own HRG. Changing it leaves the
  // spell's HRG alone, so the difference named below is Episodes[0].HRG and not HRG.
  altered.replace(altered.find("FF42B"), 5, "FF42A");
  WriteFile(dir / "altered.csv", altered);
  CommandResult fail =
      RunTalvik({"compare", "-q", "--expected", (dir / "altered.csv").string(), in}, dir);
  EXPECT_EQ(fail.status, 1);
  EXPECT_NE(fail.out.find(R"({"Line":2,"Group":"APC","Id":"S1","Differences":["Episodes[0].HRG"])"),
            std::string::npos)
      << fail.out;
}

// A value of --tables may be label=path, and the labels then name the sets in the messages and the
// report. The appended line "oops" is the sixth, after five examples; the report counts it and
// names it with its line number.
TEST(CompareCommandTest, TheReportNamesTheSetsByLabelAndTheRecordsNotCompared) {
  TempDir dir;
  WriteFile(dir / "in.jsonl",
            ReadFile(fs::path(TALVIK_SOURCE_DIR) / "examples/apc-one-episode.jsonl") + "oops\n");
  CommandResult run =
      RunTalvik({"compare", "--tables", std::string("demo=") + TALVIK_DEMO_TABLES, "--tables",
                 std::string("next=") + TALVIK_DEMO_NEXT_TABLES, (dir / "in.jsonl").string(),
                 "--report", (dir / "report.html").string()},
                dir);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("differ between demo and next"), std::string::npos) << run.err;
  const std::string page = ReadFile(dir / "report.html");
  // Fragments that have to be somewhere in the page. The date is checked by its first two digits
  // alone, so the test does not depend on the day it runs.
  for (const char* shown :
       {"<h1>HRG changes from demo to next</h1>", "<p>Compared on 20",
        "<td class=\"spells\">APC-1E-4</td>", "<p>1 record could not be read or grouped.",
        "<li>line 6 is not valid JSON"}) {
    EXPECT_NE(page.find(shown), std::string::npos) << shown;
  }
  // A path with '=' in a folder name is a path still.
  const fs::path odd = dir / "a=b";
  fs::create_directory(odd);
  // The path now has an '=' before a slash: a=b/tables must not be split into a label ending in
  // "a" and the path "b/tables".
  fs::copy(TALVIK_DEMO_TABLES, odd / "tables");
  CommandResult path = RunTalvik({"compare", "-q", "--tables", (odd / "tables").string(),
                                  "--tables", TALVIK_DEMO_TABLES, (dir / "in.jsonl").string()},
                                 dir);
  // Both sets are the same tables, so nothing differs and the output is empty; the status is 1
  // because of the "oops" record that could not be compared.
  EXPECT_EQ(path.status, 1) << path.err;
  EXPECT_EQ(path.out, "");
}

// Each input holds records that fail on both sides alike. They count as not compared, so the run
// ends with 1 although there is no difference to write.
TEST(CompareCommandTest, RecordsThatCouldNotBeReadOrGroupedFailTheRunAndAreCounted) {
  TempDir dir;
  // The same error record on both sides is no evidence that they agree.
  WriteFile(dir / "in.jsonl",
            ReadFile(fs::path(TALVIK_SOURCE_DIR) / "examples/apc-episodes.jsonl") +
                "not a request\n{\"Group\":\"XYZ\",\"Spell\":{}}\n");
  // The quote opened in the last row is never closed, so this input has one bad record where the
  // other has two: a line that is not JSON and a group that is not known.
  WriteFile(dir / "in.csv", "SpellId,Group,Age\nS1,APC,34\nS2,APC,\"34\n");
  for (const char* name : {"in.jsonl", "in.csv"}) {
    SCOPED_TRACE(name);
    const std::string in = (dir / name).string();
    const std::string expected = (dir / (std::string("expected-") + name)).string();
    ASSERT_EQ(RunTalvik({"group", "-q", in, "-o", expected}, dir).status, 1);
    const std::vector<std::string> forms[] = {
        {"compare", "--tables", TALVIK_DEMO_TABLES, "--tables", TALVIK_DEMO_TABLES, in},
        {"compare", "--expected", expected, in}};
    for (const std::vector<std::string>& args : forms) {
      SCOPED_TRACE(args[1]);
      CommandResult run = RunTalvik(args, dir);
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_EQ(run.out, "");
      const std::string counted = std::string(name) == "in.csv" ? "1 record" : "2 records";
      const std::string were = std::string(name) == "in.csv" ? "was" : "were";
      EXPECT_NE(run.err.find("talvik compare: " + counted + " could not be read or grouped and " +
                             were + " not compared"),
                std::string::npos)
          << run.err;
    }
  }
}

// An expected file that does not fit the input is one fault and gets one message, not a difference
// for each record it leaves without a partner.
TEST(CompareCommandTest, AnExpectedFileShortOrOfAnotherInputIsSaidOnce) {
  TempDir dir;
  const Examples examples = AllExamples();
  WriteFile(dir / "in.jsonl", examples.requests);
  const std::vector<std::string> expected = Lines(examples.expected);
  const size_t records = expected.size();
  std::string firstFive;
  for (size_t i = 0; i < 5; ++i) firstFive += expected[i] + "\n";
  // The responses of another input: each example file's but the first.
  std::string others;
  for (size_t i = 4; i < records; ++i) others += expected[i] + "\n";
  WriteFile(dir / "short.jsonl", firstFive);
  WriteFile(dir / "others.jsonl", others);
  struct Case {
    const char* what;
    const char* file;
    std::string said;
  };
  const Case cases[] = {
      {"shorter", "short.jsonl",
       "ends after its 5 responses: the " + std::to_string(records - 5) +
           " records from line 6 of the input have none and were not compared"},
      {"of another input", "others.jsonl",
       "holds the responses of another input: its response to line 1 is of spell \"ACC-F1\", "
       "where the input has spell \"ACC-E1\"; the comparison stopped there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandResult run = RunTalvik(
        {"compare", "--expected", (dir / c.file).string(), (dir / "in.jsonl").string()}, dir);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "") << "no record is listed for what one message says";
    const size_t at = run.err.find(c.said);
    EXPECT_NE(at, std::string::npos) << run.err;
    // Searches on from one past the first hit, so a second copy of the message fails the test. If
    // there was no hit, npos + 1 is 0 and the search starts over, finding nothing again.
    EXPECT_EQ(run.err.find(c.said, at + 1), std::string::npos) << run.err;
  }
}

TEST(CompareCommandTest, MisuseAndFailuresHaveTheirExitStatus) {
  TempDir dir;
  WriteFile(dir / "in.jsonl", AllExamples().requests);
  const std::string in = (dir / "in.jsonl").string();
  const std::string missing = (dir / "no-such").string();
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Three kinds of exit status: 2 for a command line that contradicts itself or lacks something, 3
  // for a table set that cannot be loaded, 4 for an input or expected file that cannot be read.
  // Those with 2 are one set alone, --expected together with two sets, an unknown format, a mode
  // for JSON input, and a label without a path.
  const Case cases[] = {
      {{"compare", "--tables", TALVIK_DEMO_TABLES, in}, 2},
      {{"compare", "--expected", in, "--tables", TALVIK_DEMO_TABLES, "--tables", TALVIK_DEMO_TABLES,
        in},
       2},
      {{"compare", "--format", "xml", "--tables", TALVIK_DEMO_TABLES, "--tables",
        TALVIK_DEMO_TABLES, in},
       2},
      {{"compare", "--mode", "APC", "--tables", TALVIK_DEMO_TABLES, "--tables", TALVIK_DEMO_TABLES,
        in},
       2},
      {{"compare", "--tables", "demo=", "--tables", TALVIK_DEMO_TABLES, in}, 2},
      {{"compare", "--tables", TALVIK_DEMO_TABLES, "--tables", missing, in}, 3},
      {{"compare", "--tables", TALVIK_DEMO_TABLES, "--tables", TALVIK_DEMO_TABLES, missing}, 4},
      {{"compare", "--expected", missing, in}, 4},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    CommandResult run = RunTalvik(c.args, dir);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find("talvik compare: "), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace talvik::test
