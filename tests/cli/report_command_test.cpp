// talvik report: the page and the CSV tables over the examples and the CSV
// extract with their known counts (worked out here from the examples'
// expected responses), the same figures from `talvik group` output, a
// baseline, a tariff set, spells whose rows are apart, a page that stands
// alone, and the misuses.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "group_test_support.h"
#include "host/csv/csv_codec.h"

namespace talvik::test {
namespace {

namespace fs = std::filesystem;

// Runs the built command in a fresh temporary folder for each test and checks the exit status,
// then, where a report is due, the files it wrote. The CSV tables carry most of the figures:
// ReadCsv turns one into rows, Column finds a cell by header name so that most checks do not
// depend on column order, and Counts folds a table into a map that can be compared whole.
// AllExamples and Text supply the other side, figures worked out from the example requests and
// their stored responses. The tests share only this constant path, so they can run in any order.
const std::string kExamples = std::string(TALVIK_SOURCE_DIR) + "examples/";

using Table = std::vector<std::vector<std::string>>;

// A CSV file of the report as rows of cells, its header first.
Table ReadCsv(const fs::path& path) {
  // Each physical line is split on its own, so a quoted cell that held a line break would fail
  // here. A file that does not exist reads as empty text and gives a table without even a header.
  Table rows;
  for (const std::string& line : Lines(ReadFile(path))) {
    std::vector<std::string> cells;
    std::string error;
    EXPECT_TRUE(host::SplitCsvRow(line, ',', cells, error)) << path << ": " << line;
    rows.push_back(cells);
  }
  return rows;
}

// Searches the header row, so the table must have at least that row. A name that is not there
// fails the test with the name in the message.
size_t Column(const Table& table, const std::string& name) {
  const auto& header = table.front();
  const auto at = std::find(header.begin(), header.end(), name);
  EXPECT_NE(at, header.end()) << name;
  return static_cast<size_t>(at - header.begin());
}

// Method and key to a count, from a table's columns.
std::map<std::string, uint64_t> Counts(const Table& table, const std::string& key,
                                       const std::string& count) {
  std::map<std::string, uint64_t> counts;
  // The three positions are looked up once, before the rows. The key column may be the method
  // column itself, which gives keys such as "APC APC".
  const size_t method = Column(table, "Method"), k = Column(table, key), c = Column(table, count);
  for (size_t i = 1; i < table.size(); ++i) {
    // Assigns rather than adds: if two rows had the same method and key, the later one would
    // replace the earlier, and the comparison with the expected map would show the difference.
    counts[table[i][method] + " " + table[i][k]] = std::stoull(table[i][c]);
  }
  return counts;
}

// The example inputs in name order, every line of each after the other, or
// (`expected`) their expected responses.
std::string AllExamples(bool expected = false) {
  // Names are kept without their extension so that one list serves both the requests and the
  // responses. Both kinds of companion file also end in .jsonl, so they have to be ruled out by
  // their longer endings.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kExamples)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".jsonl") && !name.ends_with(".expected.jsonl") &&
        !name.ends_with(".explain.jsonl")) {
      // Drops the six characters of ".jsonl": "em-pairs.jsonl" becomes "em-pairs", to which either
      // ending can be added again.
      names.push_back(name.substr(0, name.size() - 6));
    }
  }
  // A folder is listed in no particular order. Sorting makes two calls, one for requests and one
  // for responses, agree line by line.
  std::sort(names.begin(), names.end());
  std::string all;
  for (const std::string& name : names) {
    // Nothing is put between files, so each must end in a newline or its last line would run into
    // the first line of the next.
    all += ReadFile(kExamples + name + (expected ? ".expected.jsonl" : ".jsonl"));
  }
  return all;
}

// Gives an empty string for a missing key, a value that is not a string, or something that is not
// an object, so callers treat all of these like an empty value.
std::string Text(const rapidjson::Value& object, const char* key) {
  return object.IsObject() && object.HasMember(key) && object[key].IsString()
             ? object[key].GetString()
             : "";
}

// Recomputes the report's figures independently from the stored responses, then compares whole
// maps, so a method or HRG that is extra or missing fails as surely as a wrong count.
TEST(ReportCommandTest, TheExamplesGiveTheCountsOfTheirExpectedResponses) {
  TempDir dir;
  WriteFile(dir / "all.jsonl", AllExamples());
  const CommandResult run =
      RunTalvik({"report", "-q", "-j", "2", (dir / "all.jsonl").string(), "-o",
                 (dir / "r.html").string(), "--csv", (dir / "csv").string()},
                dir);
  EXPECT_EQ(run.status, 1) << run.err;  // the examples hold errors to fix

  // What the expected responses say, spell by spell.
  std::map<std::string, uint64_t> spells, grouped, hrgs;
  const std::vector<std::string> requests = Lines(AllExamples());
  const std::vector<std::string> responses = Lines(AllExamples(true));
  // Line i of the responses must answer line i of the requests. The loop below relies on this, and
  // unequal lengths would index past the end, so the test stops here.
  ASSERT_EQ(requests.size(), responses.size());
  for (size_t i = 0; i < requests.size(); ++i) {
    rapidjson::Document request, response;
    request.Parse(requests[i].c_str());
    response.Parse(responses[i].c_str());
    ASSERT_TRUE(response.IsObject()) << responses[i];
    std::string mode = Text(request, "Group");
    // A request that does not parse leaves a null document, for which Text returns an empty
    // string, so it is counted under "(unknown)" together with requests that name no group.
    if (mode.empty()) mode = "(unknown)";
    ++spells[mode];
    // Grouped as talvik group counts it: the spell and every episode.
    bool success = response["Success"].GetBool();
    // One failed episode makes the whole spell count as not grouped. With no episodes, the spell's
    // own flag decides.
    for (const auto& episode : response["Episodes"].GetArray()) {
      success = success && episode["Success"].GetBool();
    }
    if (success) ++grouped[mode];
    // A spell with an HRG of its own counts once, and so does one without episodes. Otherwise each
    // episode counts: a spell with no HRG and three episodes, one of them without an HRG, adds
    // three, one of them under "(none)".
    if (!Text(response, "HRG").empty() || response["Episodes"].Empty()) {
      const std::string hrg = Text(response, "HRG");
      ++hrgs[mode + " " + (hrg.empty() ? "(none)" : hrg)];
    } else {
      for (const auto& episode : response["Episodes"].GetArray()) {
        const std::string hrg = Text(episode, "HRG");
        ++hrgs[mode + " " + (hrg.empty() ? "(none)" : hrg)];
      }
    }
  }
  const Table methods = ReadCsv(dir / "csv" / "methods.csv");
  std::map<std::string, uint64_t> reportedSpells, reportedGrouped;
  // Keys come back as the method twice, "APC APC", so the part before the space is the method
  // alone.
  for (const auto& [key, count] : Counts(methods, "Method", "Spells")) {
    reportedSpells[key.substr(0, key.find(' '))] = count;
  }
  for (const auto& [key, count] : Counts(methods, "Method", "Grouped")) {
    reportedGrouped[key.substr(0, key.find(' '))] = count;
  }
  EXPECT_EQ(reportedSpells, spells);
  EXPECT_EQ(reportedGrouped, grouped);
  EXPECT_EQ(Counts(ReadCsv(dir / "csv" / "hrgs.csv"), "HRG", "Count"), hrgs);

  // The index names a spell for every HRG counted and every error's spells.
  const Table index = ReadCsv(dir / "csv" / "spells.csv");
  uint64_t hrgRows = 0, units = 0, errorRows = 0, errorSpells = 0;
  for (size_t i = 1; i < index.size(); ++i) {
    // The comparison adds 1 or 0, so these are counts of index rows by the kind in their first
    // cell.
    hrgRows += index[i][0] == "hrg";
    errorRows += index[i][0] == "error";
  }
  for (const auto& [key, count] : hrgs) units += count;
  const Table errors = ReadCsv(dir / "csv" / "errors.csv");
  // Adds up the fifth cell of each error row. A spell with two different errors is therefore
  // expected twice in the index, once under each.
  for (size_t i = 1; i < errors.size(); ++i) errorSpells += std::stoull(errors[i][4]);
  EXPECT_EQ(hrgRows, units);
  EXPECT_EQ(errorRows, errorSpells);
}

// Pins the figures of a fixed extract, then feeds the report the stored group output of the same
// extract. The second run writes to a folder of its own so that both sets of tables exist for
// comparison.
TEST(ReportCommandTest, TheExtractGivesItsKnownCountsAndTheSameFromGroupOutput) {
  TempDir dir;
  const CommandResult run = RunTalvik({"report", "-q", kExamples + "extract.csv", "-o",
                                       (dir / "r.html").string(), "--csv", (dir / "csv").string()},
                                      dir);
  EXPECT_EQ(run.status, 1) << run.err;  // spell S3 could not be read
  // The file is compared as text, which also fixes the column order and the four decimals of the
  // share: 2 of 3 spells is 0.6667.
  EXPECT_EQ(ReadFile(dir / "csv" / "methods.csv"),
            "Method,Records,Spells,Grouped,ShareGrouped\n"
            "APC,5,3,2,0.6667\n"
            "EM,1,1,1,1.0000\n");
  EXPECT_EQ(Counts(ReadCsv(dir / "csv" / "hrgs.csv"), "HRG", "Count"),
            (std::map<std::string, uint64_t>{
                {"APC (none)", 1}, {"APC FF26B", 1}, {"APC JB02B", 1}, {"EM VB01Z", 1}}));
  const Table errors = ReadCsv(dir / "csv" / "errors.csv");
  // The header and two errors. The size is asserted before any row is indexed.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[1][Column(errors, "FirstSpells")], "S3 (line 5)");
  // The error occurred twice but within one spell, so Times and Spells differ.
  EXPECT_EQ(errors[1][Column(errors, "Times")], "2");
  EXPECT_EQ(errors[1][Column(errors, "Spells")], "1");
  const Table findings = ReadCsv(dir / "csv" / "findings.csv");
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[1][Column(findings, "Kind")], "column-not-read");
  EXPECT_EQ(findings[1][Column(findings, "Item")], "PatientId");

  // The output of talvik group on the extract gives the same figures.
  const CommandResult again = RunTalvik({"report", "-q", kExamples + "extract.expected.csv", "-o",
                                         (dir / "g.html").string(), "--csv", (dir / "g").string()},
                                        dir);
  EXPECT_EQ(again.status, 1) << again.err;
  // These two files must match byte for byte, so row order and the first spells named count as
  // well as the numbers.
  for (const char* table : {"hrgs.csv", "errors.csv"}) {
    EXPECT_EQ(ReadFile(dir / "g" / table), ReadFile(dir / "csv" / table)) << table;
  }
  // Of the methods, the spells and those grouped; the records of group output
  // are its rows, those that could not be read among them.
  const Table methods = ReadCsv(dir / "csv" / "methods.csv");
  const Table read = ReadCsv(dir / "g" / "methods.csv");
  for (const char* column : {"Spells", "Grouped"}) {
    EXPECT_EQ(Counts(read, "Method", column), Counts(methods, "Method", column)) << column;
  }
  EXPECT_NE(ReadFile(dir / "g.html").find("the output of <code>talvik group</code>"),
            std::string::npos);
  // Its rows name their method: nothing is inferred.
  EXPECT_EQ(ReadFile(dir / "g.html").find("methods are inferred"), std::string::npos);
}

// Reports on the requests and on their stored responses, then compares the HRG counts. The totals
// cover all methods, while counts by key are compared for APC only.
TEST(ReportCommandTest, JsonGroupOutputGivesTheSameHRGs) {
  TempDir dir;
  WriteFile(dir / "all.jsonl", AllExamples());
  WriteFile(dir / "out.jsonl", AllExamples(true));
  for (const char* input : {"all.jsonl", "out.jsonl"}) {
    const CommandResult run = RunTalvik({"report", "-q", (dir / input).string(), "-o",
                                         (dir / (std::string(input) + ".html")).string(), "--csv",
                                         (dir / (std::string(input) + ".csv")).string()},
                                        dir);
    // Grouping results hold no findings, and every example is a request.
    EXPECT_EQ(run.status, std::string(input) == "all.jsonl" ? 1 : 0) << run.err;
  }
  // The methods a response does not name are those whose items it fits.
  uint64_t records = 0, output = 0;
  // Only keys that begin with "APC " are kept; the trailing space keeps out any other method whose
  // name merely starts with those letters.
  std::map<std::string, uint64_t> apc, apcOutput;
  for (const auto& [key, count] :
       Counts(ReadCsv(dir / "all.jsonl.csv" / "hrgs.csv"), "HRG", "Count")) {
    records += count;
    if (key.starts_with("APC ")) apc[key] = count;
  }
  for (const auto& [key, count] :
       Counts(ReadCsv(dir / "out.jsonl.csv" / "hrgs.csv"), "HRG", "Count")) {
    output += count;
    if (key.starts_with("APC ")) apcOutput[key] = count;
  }
  EXPECT_EQ(output, records);
  EXPECT_EQ(apcOutput, apc);
  // The page says so of the responses, not of the records grouped.
  EXPECT_NE(ReadFile(dir / "out.jsonl.html").find("The grouping methods are inferred"),
            std::string::npos);
  EXPECT_EQ(ReadFile(dir / "all.jsonl.html").find("methods are inferred"), std::string::npos);
}

TEST(ReportCommandTest, SpellsWhoseRowsAreApartAreAFindingToFix) {
  TempDir dir;
  WriteFile(dir / "in.csv",
            "SpellId,Group,Age,Invest,Treat\nE1,EM,40,13,11\nE2,EM,41,13,11\nE1,EM,40,13,11\n");
  const CommandResult run = RunTalvik({"report", "-q", (dir / "in.csv").string(), "-o",
                                       (dir / "r.html").string(), "--csv", (dir / "csv").string()},
                                      dir);
  EXPECT_EQ(run.status, 1) << run.err;
  const Table findings = ReadCsv(dir / "csv" / "findings.csv");
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[1][Column(findings, "Severity")], "must fix");
  EXPECT_EQ(findings[1][Column(findings, "Kind")], "spell-rows-apart");
  EXPECT_EQ(findings[1][Column(findings, "Values")], "E1=1");
  EXPECT_EQ(findings[1][Column(findings, "FirstSpells")], "E1 (line 4)");
}

TEST(ReportCommandTest, ABaselineShowsEachFigureBesideItAndTheLargestShiftsFirst) {
  TempDir dir;
  const std::string extract = ReadFile(kExamples + "extract.csv");
  // This year's extract: spell S4 twice more, so EM holds 3 of the 6 spells.
  WriteFile(dir / "now.csv", extract +
                                 "P-1005,S5,EM,,40,,,,,,,,,,,,,13;03,11;01\n"
                                 "P-1006,S6,EM,,52,,,,,,,,,,,,,13,11\n");
  const CommandResult run = RunTalvik(
      {"report", "-q", (dir / "now.csv").string(), "--baseline", kExamples + "extract.csv", "-o",
       (dir / "r.html").string(), "--csv", (dir / "csv").string()},
      dir);
  EXPECT_EQ(run.status, 1) << run.err;
  // Rows are the header, APC, then EM, hence index 2. The extract has three APC spells and one EM
  // spell; the two added rows make EM three, against one in the baseline.
  const Table methods = ReadCsv(dir / "csv" / "methods.csv");
  EXPECT_EQ(methods[2][0], "EM");
  EXPECT_EQ(methods[2][Column(methods, "Spells")], "3");
  EXPECT_EQ(methods[2][Column(methods, "BaselineSpells")], "1");
  const Table shifts = ReadCsv(dir / "csv" / "shifts.csv");
  ASSERT_GE(shifts.size(), 2u);
  // Starts above any difference between two shares given as fractions, which is at most 1, so the
  // first row always passes.
  double last = 2;
  for (size_t i = 1; i < shifts.size(); ++i) {
    // The table may hold other kinds of shift. They are skipped, so the order is checked among HRG
    // shares only.
    if (shifts[i][0] != "hrg-share") continue;
    // The size of the shift decides its place, not its direction, so a fall of 0.25 ranks with a
    // rise of 0.25.
    const double shift = std::fabs(std::stod(shifts[i][Column(shifts, "Shift")]));
    EXPECT_LE(shift, last) << "the largest shifts come first";
    last = shift;
  }
  EXPECT_NE(ReadFile(dir / "r.html").find("The largest shifts from the baseline"),
            std::string::npos);
}

TEST(ReportCommandTest, ATariffSetGivesTheStaysAndTheMoney) {
  TempDir dir;
  const CommandResult run = RunTalvik(
      {"report", "-q", kExamples + "apc-one-episode.jsonl", "--tariffs", TALVIK_DEMO_TARIFFS, "-o",
       (dir / "r.html").string(), "--csv", (dir / "csv").string()},
      dir);
  EXPECT_EQ(run.status, 0) << run.err;
  const Table stays = ReadCsv(dir / "csv" / "stays.csv");
  EXPECT_GE(stays.size(), 2u);
  const Table money = ReadCsv(dir / "csv" / "money.csv");
  int64_t sum = 0, total = 0;
  for (size_t i = 1; i < money.size(); ++i) {
    const std::string hrg = money[i][Column(money, "HRG")];
    // Amounts are turned into whole hundredths so that the sum can be compared exactly. Rounding
    // matters: 1.15 times 100 is slightly under 115 in floating point, and cutting it off would
    // give 114.
    const int64_t amount = std::llround(std::stod(money[i][Column(money, "Total")]) * 100);
    // The "(all)" row is the whole that the others must add up to. Including it in the sum would
    // count everything twice.
    if (hrg == "(all)") {
      total = amount;
    } else {
      sum += amount;
    }
  }
  // Without this check, a table with no amounts would pass the next comparison as zero equal to
  // zero.
  EXPECT_GT(total, 0);
  EXPECT_EQ(sum, total);  // the HRGs and provider factors add up to the whole
  const std::string page = ReadFile(dir / "r.html");
  EXPECT_NE(page.find("<h2>Stays against trim points</h2>"), std::string::npos);
  EXPECT_NE(page.find("class=\"trim\""), std::string::npos);
}

// The spell id itself is markup, so the page has to show it in escaped form and must not contain
// it raw.
TEST(ReportCommandTest, ThePageStandsAloneAndEscapesWhatRecordsHold) {
  TempDir dir;
  WriteFile(dir / "in.csv", "SpellId,Group,Age,Invest,Treat\n<b>x</b>,EM,40,13,11\n");
  const CommandResult run =
      RunTalvik({"report", "-q", (dir / "in.csv").string(), "-o", (dir / "r.html").string()}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string page = ReadFile(dir / "r.html");
  EXPECT_NE(page.find("&lt;b&gt;x&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(page.find("<b>x"), std::string::npos);
  // Forms in which a page would pull in or run something besides its own markup and styles. The
  // space before "src=" limits that match to an attribute.
  for (const char* outside : {"<script", "<link", " src=", "url(", "@import"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  size_t at = 0;
  while ((at = page.find("http", at)) != std::string::npos) {
    // The SVG namespace name, 26 characters long, is the one permitted text that begins with
    // "http"; it is an identifier, not something a browser fetches.
    EXPECT_EQ(page.compare(at, 26, "http://www.w3.org/2000/svg"), 0) << page.substr(at, 40);
    // Moves past this match; otherwise the next search would find the same place and never end.
    ++at;
  }
}

// Status 2 stands for a wrong command line, 3 for a tariff set that cannot be used, and 4 for
// files that cannot be read or written.
TEST(ReportCommandTest, MisusesAreRefusedWithTheirExitStatus) {
  TempDir dir;
  WriteFile(dir / "in.jsonl", ReadFile(kExamples + "em-pairs.jsonl"));
  // A plain file, given below where --csv needs a folder.
  WriteFile(dir / "file", "");
  fs::create_directories(dir / "faulty");
  // A manifest with a header and no entries, so the folder exists but does not hold a usable
  // tariff set.
  WriteFile(dir / "faulty" / "manifest.csv", "Key,Value,Checksum\n");
  const std::string in = (dir / "in.jsonl").string();
  const std::string page = (dir / "r.html").string();
  struct Misuse {
    std::vector<std::string> args;
    int status;
  };
  for (const Misuse& misuse : std::vector<Misuse>{
           {{"report", in}, 2},
           {{"report", in, "-o", page, "--baseline", in}, 2},
           {{"report", in, "-o", page, "--format", "xml"}, 2},
           {{"report", in, "-o", page, "--tariffs", (dir / "faulty").string()}, 3},
           {{"report", in, "-o", page, "--csv", (dir / "file").string()}, 4},
           {{"report", (dir / "missing.jsonl").string(), "-o", page}, 4},
       }) {
    const CommandResult run = RunTalvik(misuse.args, dir);
    EXPECT_EQ(run.status, misuse.status) << misuse.args.back() << ": " << run.err;
    // A refused run must not leave a page behind. All cases share one page path, so a page left by
    // one of them would also fail those after it.
    EXPECT_FALSE(fs::exists(page)) << misuse.args.back();
  }
}

}  // namespace
}  // namespace talvik::test
