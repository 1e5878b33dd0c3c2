// talvik tables build / dump / check, run as the built command on the
// demonstration tables and on broken copies of them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/cut_table_file.h"
#include "refdata/table_key.h"
#include "refdata/table_writer.h"

namespace talvik {
namespace {

namespace fs = std::filesystem;

// Runs the table commands through a shell and judges them by exit status and printed text.
// DemoCopy gives a test its own folder of enciphered tables, which it may damage, build into or
// fill with dumps; the installed demonstration set is only read. The check tests look for the
// message that belongs to each kind of damage, while the build and dump tests compare files byte
// for byte.
struct CommandResult {
  int status;
  std::string output;  // standard output and error
};

// The arguments reach the shell as they stand, so paths go through Quoted and a test may add a
// redirection of its own.
CommandResult Talvik(const std::string& arguments) {
  const std::string command = std::string(TALVIK_CLI_PATH) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, "popen failed"};
  CommandResult run{0, ""};
  char buffer[4096];
  // Reads to the end of the output before pclose, so that the command can write all of it and
  // finish normally.
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.output.append(buffer, got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Single quotes keep blanks and other special characters from the shell; the path itself must not
// hold a single quote.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A missing file gives empty text, so comparing it with a real table fails instead of stopping the
// test.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A copy of the demonstration set in a temporary folder, to be broken.
class DemoCopy {
 public:
  DemoCopy() {
    // mkdtemp writes the final name over the X's, so it needs a string it may change.
    std::string pattern = (fs::temp_directory_path() / "talvik-cli-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    for (const auto& entry : fs::directory_iterator(TALVIK_DEMO_TABLES)) {
      // extension() is the last suffix only: Code.csv.enc gives ".enc".
      if (entry.path().extension() == ".enc")
        fs::copy_file(entry.path(), path_ / entry.path().filename());
    }
  }
  // Removes the folder with all that was built or dumped in it. Pass a DemoCopy by reference: a
  // second object with the same path would remove the folder early.
  ~DemoCopy() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  fs::path file(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

TEST(TablesCheckTest, DemonstrationSetPasses) {
  const CommandResult run = Talvik("tables check " + std::string(TALVIK_DEMO_TABLES));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("all tables loaded and every mode prepared"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("RuleDefs.csv.enc: "), std::string::npos) << run.output;
  // The folder may be named without its trailing separator.
  std::string withoutSeparator = TALVIK_DEMO_TABLES;
  // Relies on the configured path ending in exactly one separator; the dump test below also
  // appends a file name straight to it.
  withoutSeparator.pop_back();
  EXPECT_EQ(Talvik("tables check " + withoutSeparator).status, 0);
}

TEST(TablesCheckTest, BrokenCopiesFailNamingTheFile) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture anything and work only on the
    // copy they are given.
    void (*breakIt)(const DemoCopy&);
    std::string mentions;
  };
  const Case cases[] = {
      {"missing file", [](const DemoCopy& c) { fs::remove(c.file("Lists.csv.enc")); },
       "Lists.csv.enc: cannot be opened"},
      {"truncated inside a block",
       [](const DemoCopy& c) {
         const fs::path f = c.file("TriggerAndRulesToHrg.csv.enc");
         // Half of a multiple of 8 is a multiple of 4, so adding 3 never lands on a block's end:
         // 800 bytes become 403, remainder 3, and 808 become 407, remainder 7.
         fs::resize_file(f, fs::file_size(f) / 2 + 3);
       },
       "TriggerAndRulesToHrg.csv.enc: is not a whole number of cipher blocks"},
      {"truncated at a block",
       [](const DemoCopy& c) {
         const fs::path f = c.file("ValidationLists.csv.enc");
         // Cuts to about half and then back to a block's end: 1000 bytes become 62 * 8 + 4 = 500,
         // then 496. The length is now in order, so the fault has to be found in the records.
         fs::resize_file(f, fs::file_size(f) / 16 * 8 + 4);
         fs::resize_file(f, fs::file_size(f) / 8 * 8);
       },
       "ValidationLists.csv.enc: record "},
      {"cut on a record's end at a block's end",
       [](const DemoCopy& c) { test::CutTableFile(c.file("ValidationLists.csv.enc"), 0.1, true); },
       "ValidationLists.csv.enc: holds no validation list "},
      {"cut inside a record at a block's end",
       [](const DemoCopy& c) { test::CutTableFile(c.file("Combination.csv.enc"), 0.11, false); },
       "Combination.csv.enc: ends inside record "},
      {"another key",
       [](const DemoCopy& c) {
         // The text is well formed under its own key; read with the usual one it turns to rubbish
         // from the first record on.
         ASSERT_TRUE(WriteTableFile(c.file("Code.csv.enc").string(),
                                    "HRG6,,UZ01Z,Invalid\nHRG6,,UZ02Z,Poor\n", "another key"));
       },
       "Code.csv.enc: record 1 has"},
      {"rule naming a missing list",
       [](const DemoCopy& c) {
         // Written with the right key, so the file deciphers and the fault lies in what the rule
         // refers to. The first line already counts as record 1, which makes X record 2.
         ASSERT_TRUE(WriteTableFile(c.file("RuleDefs.csv.enc").string(),
                                    "TRUE,True,,,,,\nX,True,,,,,NoSuchList\n", kTableKey));
       },
       "loading stopped: InputRules - Rule list missing from list database\n"
       "    that is: RuleDefs record 2 (rule set \"X\") names the list \"NoSuchList\""},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that one kind of damage cannot hide or add to another.
    DemoCopy copy;
    c.breakIt(copy);
    const CommandResult run = Talvik("tables check " + Quoted(copy.path()));
    EXPECT_EQ(run.status, 1) << c.what << "\n" << run.output;
    EXPECT_NE(run.output.find(c.mentions), std::string::npos) << c.what << "\n" << run.output;
    EXPECT_NE(run.output.find("check failed"), std::string::npos) << c.what << "\n" << run.output;
  }
}

TEST(TablesCheckTest, ModesThatFailToPrepareAreNamed) {
  DemoCopy copy;
  // Loads, but holds nothing any mode needs.
  ASSERT_TRUE(WriteTableFile(copy.file("Lists.csv.enc").string(), "", kTableKey));
  ASSERT_TRUE(WriteTableFile(copy.file("RuleDefs.csv.enc").string(), "", kTableKey));
  ASSERT_TRUE(WriteTableFile(copy.file("TriggerAndRulesToHrg.csv.enc").string(), "h\n", kTableKey));
  ASSERT_TRUE(WriteTableFile(copy.file("Combination.csv.enc").string(), "h\n", kTableKey));
  const CommandResult run = Talvik("tables check " + Quoted(copy.path()));
  // Files that load are not enough: a mode that cannot be prepared fails the check as well.
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("mode APC did not prepare"), std::string::npos) << run.output;
}

TEST(TablesBuildTest, BuildsTheDemonstrationSetAgain) {
  DemoCopy out;  // a folder to build into; the copied files are replaced
  // The tables are written to the subfolder "set", which does not exist beforehand, so the command
  // has to create it.
  const CommandResult run =
      Talvik("tables build " + Quoted(fs::path(TALVIK_SOURCE_DIR) / "tables" / "demo") + " " +
             Quoted(out.path() / "set"));
  ASSERT_EQ(run.status, 0) << run.output;
  for (const auto& entry : fs::directory_iterator(TALVIK_DEMO_TABLES)) {
    if (entry.path().extension() != ".enc") continue;
    // Equal bytes are only possible while enciphering the same text gives the same result each
    // time.
    EXPECT_EQ(ReadFile(out.path() / "set" / entry.path().filename()), ReadFile(entry.path()))
        << entry.path().filename();
  }
  const CommandResult missing =
      Talvik("tables build " + Quoted(out.path() / "nothing") + " " + Quoted(out.path() / "set2"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("ValidationLists"), std::string::npos) << missing.output;
}

TEST(TablesDumpTest, DeciphersOneFile) {
  const CommandResult run =
      Talvik("tables dump " + std::string(TALVIK_DEMO_TABLES) + "Code.csv.enc");
  EXPECT_EQ(run.status, 0) << run.output;
  // rfind from position 0 can only match at the start, so this tests what the output begins with.
  EXPECT_EQ(run.output.rfind("HRG6,,UZ01Z,", 0), 0u) << run.output.substr(0, 200);
  EXPECT_EQ(run.output.back(), '\n');  // the padding of the last block is no text

  DemoCopy copy;
  // 13 bytes are one block of 8 and 5 bytes over.
  fs::resize_file(copy.file("Code.csv.enc"), 13);
  const CommandResult truncated = Talvik("tables dump " + Quoted(copy.file("Code.csv.enc")));
  EXPECT_EQ(truncated.status, 1);
  EXPECT_NE(truncated.output.find("not a whole number of cipher blocks"), std::string::npos);
  EXPECT_EQ(Talvik("tables dump " + Quoted(copy.file("None.csv.enc"))).status, 1);
}

// Dumping every file of a set and building from the dumps gives the set back,
// byte for byte, and it passes the check.
TEST(TablesDumpTest, DumpAndBuildRoundTrip) {
  DemoCopy dumps;
  for (const auto& entry : fs::directory_iterator(TALVIK_DEMO_TABLES)) {
    if (entry.path().extension() != ".enc") continue;
    // stem() takes off only the last suffix: Code.csv.enc becomes Code.csv.
    const fs::path plain = dumps.path() / entry.path().stem();  // <Table>.csv
    // This redirection comes before the 2>&1 that Talvik adds, so both streams go to the file and
    // run.output stays empty. That is why the assertion below names the table instead of printing
    // the output.
    const CommandResult run = Talvik("tables dump " + Quoted(entry.path()) + " >" + Quoted(plain));
    ASSERT_EQ(run.status, 0) << entry.path();
  }
  const CommandResult build =
      Talvik("tables build " + Quoted(dumps.path()) + " " + Quoted(dumps.path() / "set"));
  ASSERT_EQ(build.status, 0) << build.output;
  for (const auto& entry : fs::directory_iterator(TALVIK_DEMO_TABLES)) {
    if (entry.path().extension() != ".enc") continue;
    EXPECT_EQ(ReadFile(dumps.path() / "set" / entry.path().filename()), ReadFile(entry.path()))
        << entry.path().filename();
  }
  EXPECT_EQ(Talvik("tables check " + Quoted(dumps.path() / "set")).status, 0);
}

}  // namespace
}  // namespace talvik
