// talvik explain, run as a user runs it, on a JSON request and on a CSV spell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/group_test_support.h"

namespace talvik::test {
namespace {

// Runs the explain command on inputs written to a temporary directory and checks the exit status,
// the tree it prints and the error text. The two constants describe the same APC spell S1, once as
// a JSON request and once as a CSV row, so that the outputs can be compared whole. Other checks
// look for a prefix or a fragment, which leaves the rest of the wording free to change. Each test
// makes its own TempDir and writes there the files it runs on, apart from the shared example file.
const char kRequest[] =
    R"({"Group":"APC","Spell":{"Id":"S1","Episodes":[{"Id":"01","PROCODET":"RX1","Age":"40","SEX":"1",)"
    R"("CLASSPAT":"1","ADMISORC":"19","ADMIMETH":"21","DISDEST":"19","DISMETH":"1",)"
    R"("EpiDur":"2","MAINSPEF":"100","TRETSPEF":"100","Diagnosis":["K358"],)"
    R"("Procedure":["H011"]}]}})";

const char kCsv[] =
    "SpellId,EpisodeId,Group,PROCODET,Age,SEX,CLASSPAT,ADMISORC,ADMIMETH,DISDEST,DISMETH,"
    "EpiDur,MAINSPEF,TRETSPEF,Diagnosis,Procedure\n"
    "S1,01,APC,RX1,40,1,1,19,21,19,1,2,100,100,K358,H011\n"
    "S2,01,APC,RX1,40,1,1,19,21,19,1,2,100,100,K358,\n";

TEST(ExplainCommandTest, JsonRequestAndCsvSpellShowTheSameTree) {
  TempDir dir;
  WriteFile(dir / "request.json", kRequest);
  WriteFile(dir / "spell.csv", kCsv);
  const CommandResult json = RunTalvik({"explain", (dir / "request.json").string()}, dir);
  EXPECT_EQ(json.status, 0) << json.err;
  // The CSV path goes to RunTalvik as its third argument and not among the command's own, so
  // explain is given no file name here. --id S1 is needed because the file holds S2 as well.
  const CommandResult csv = RunTalvik({"explain", "--id", "S1"}, dir, (dir / "spell.csv").string());
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(json.out, csv.out) << "the CSV spell S1 alone is explained as the JSON request is";
  EXPECT_TRUE(json.out.starts_with("Result (APC)\n├─ spell S1: grouped, HRG ")) << json.out;
  EXPECT_NE(json.out.find("\nWhy\n"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("└─ episode 1 (01)"), std::string::npos) << json.out;
  // The demonstration tables carry words for their HRGs and flags.
  EXPECT_NE(json.out.find("flag P (Grouped by a procedure)"), std::string::npos) << json.out;
  // The path: the row that fired for the dominant procedure, the chapters with
  // the winner, the code it grouped on.
  EXPECT_NE(json.out.find("Procedure chapter: dominant procedure H011 gives ProcHRG "),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("  <- wins\n"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("Procedure 1 H011: grouped on (Procedure chapter"), std::string::npos)
      << json.out;
}

// A file of several requests (the README's example), JSON lines or CSV, has
// each explained in turn, headed by where it came from; --line or --id picks one.
TEST(ExplainCommandTest, EachRequestOfAFileIsExplainedOrTheOnePicked) {
  TempDir dir;
  WriteFile(dir / "spells.csv", kCsv);
  const std::string examples = std::string(TALVIK_SOURCE_DIR) + "examples/apc-one-episode.jsonl";
  const CommandResult lines = RunTalvik({"explain", examples}, dir);
  EXPECT_EQ(lines.status, 0) << lines.err;
  EXPECT_TRUE(lines.out.starts_with("Line 1, spell APC-1E-1\n\nResult (APC)\n")) << lines.out;
  size_t trees = 0;
  // Each search resumes one character past the last match, so every tree is counted once and the
  // loop ends at npos.
  for (size_t at = lines.out.find("Result (APC)"); at != std::string::npos;
       at = lines.out.find("Result (APC)", at + 1)) {
    ++trees;
  }
  EXPECT_EQ(trees, 5u) << lines.out;
  EXPECT_NE(lines.out.find("\nLine 5, spell APC-1E-5\n\nResult (APC)\n"), std::string::npos);

  const CommandResult csv = RunTalvik({"explain", (dir / "spells.csv").string()}, dir);
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_TRUE(csv.out.starts_with("Line 2, spell S1\n\nResult (APC)\n├─ spell S1")) << csv.out;
  EXPECT_NE(csv.out.find("\nLine 3, spell S2\n\nResult (APC)\n├─ spell S2"), std::string::npos);

  struct Case {
    std::vector<std::string> options;
    int status;
    std::string start;  // of the output, or of the error
  };
  // A picked request starts straight at "Result (APC)", without the "Line n" heading that
  // explaining the whole file gives. --line counts lines of the file: 3 picks the third JSON
  // request but the second CSV spell, S2.
  const Case cases[] = {
      {{"--line", "3", examples}, 0, "Result (APC)\n├─ spell APC-1E-3: "},
      {{"--id", "APC-1E-4", examples}, 0, "Result (APC)\n├─ spell APC-1E-4: "},
      {{"--line", "3", (dir / "spells.csv").string()}, 0, "Result (APC)\n├─ spell S2: "},
      {{"--line", "99", examples}, 1, "talvik explain: the input holds no request on line 99"},
      {{"--id", "S9", (dir / "spells.csv").string()},
       1,
       "talvik explain: the input holds no request with Id \"S9\""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"explain"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CommandResult run = RunTalvik(arguments, dir);
    // options[1] is the line or Id asked for, which tells the cases apart in a failure message.
    EXPECT_EQ(run.status, c.status) << c.options[1] << ": " << run.err;
    EXPECT_TRUE((c.status == 0 ? run.out : run.err).starts_with(c.start))
        << c.options[1] << ": " << run.out << run.err;
  }
}

TEST(ExplainCommandTest, DescriptionsFileGivesTheWordsAndItsBrokenLinesAreWarnedOf) {
  TempDir dir;
  WriteFile(dir / "request.json", kRequest);
  WriteFile(dir / "words.csv",
            "Code,Description\nP,\"Procedure, as coded\"\nbroken line without description\n"
            "\"unclosed,quote\n");
  const CommandResult run = RunTalvik(
      {"explain", "--descriptions", (dir / "words.csv").string(), (dir / "request.json").string()},
      dir);
  // Broken lines only cause warnings: the status stays 0 and the good line is still used.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("flag P (Procedure, as coded)"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("words.csv:3: needs a code and a description"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("words.csv:4: "), std::string::npos) << run.err;

  // A descriptions file that cannot be opened is warned of too, and the request is still
  // explained. Flag P then stands without words, not even those of the demonstration tables.
  const CommandResult missing = RunTalvik(
      {"explain", "--descriptions", (dir / "none.csv").string(), (dir / "request.json").string()},
      dir);
  EXPECT_EQ(missing.status, 0);
  EXPECT_NE(missing.err.find("none.csv: cannot be opened"), std::string::npos) << missing.err;
  EXPECT_NE(missing.out.find("flag P\n"), std::string::npos) << missing.out;
}

TEST(ExplainCommandTest, InputThatIsNoRequestIsSaidSo) {
  struct Case {
    const char* what;
    std::string input;
    int status;
  };
  const Case cases[] = {
      {"nothing", "", 1},
      {"JSON without a method", R"({"Spell":{}})", 1},
      {"CSV without rows", "SpellId,Age\n", 1},
      {"CSV row of the wrong width", "SpellId,Age\nS1,40,extra\n", 1},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile(dir / "in", c.input);
    const CommandResult run = RunTalvik({"explain", (dir / "in").string()}, dir);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    // Passes if the error text begins with the command's name or if anything was written to the
    // output; a failing status with neither does not pass.
    EXPECT_TRUE(run.err.starts_with("talvik explain: ") || !run.out.empty()) << c.what;
  }
  // A file that is not there has a status of its own, 4, apart from the 1 for input that holds no
  // request.
  EXPECT_EQ(RunTalvik({"explain", (dir / "absent").string()}, dir).status, 4);
}

}  // namespace
}  // namespace talvik::test
