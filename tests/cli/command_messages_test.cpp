// What the command says when it is misused or cannot write: each message
// names the problem and the exit status is the one the help gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/group_test_support.h"

namespace talvik::test {
namespace {

namespace fs = std::filesystem;

// Runs `arguments` through the shell, so that a case can redirect.
CommandResult Shell(const std::string& arguments, const TempDir& dir) {
  const std::string err = (dir / ".stderr").string();
  // Only standard error is captured; standard output is left to the arguments, so a case can send
  // it to /dev/full.
  const int raw =
      std::system((std::string(TALVIK_CLI_PATH) + " " + arguments + " 2>'" + err + "'").c_str());
  CommandResult run;
  // A command ended by a signal has no exit status; -1 stands for that and matches none of the
  // expected ones.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.err = ReadFile(err);
  return run;
}

// Each case gives a command line, its exit status and a part of the message: 2 for misuse, 4 for
// output that cannot be written. Writes to /dev/full fail for want of space, which brings about
// the second kind without filling a disk.
TEST(CommandMessagesTest, MisuseAndWriteErrorsAreNamed) {
  const struct {
    std::string arguments;
    int status;
    std::string message;
  } cases[] = {
      {"group --mode EM </dev/null", 2, "give --format csv"},
      {"frobnicate", 2, "talvik: unknown command \"frobnicate\"; the commands are group"},
      {"tables frob", 2, "talvik tables: unknown command \"frob\"; the commands are build"},
      {"schema >/dev/full", 4, "talvik schema: cannot write to standard output"},
      {"tables dump '" + std::string(TALVIK_DEMO_TABLES) + "Code.csv.enc' >/dev/full", 4,
       "talvik tables dump: cannot write to standard output"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandResult run = Shell(c.arguments, dir);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// group and compare read their input alike, so each misuse of it gets the
// same words and the same exit status from both.
TEST(CommandMessagesTest, GroupAndCompareWordTheirInputAlike) {
  TempDir dir;
  WriteFile(dir / "in.jsonl", "{}\n");
  WriteFile(dir / "em.csv", "SpellId,Age\nS1,40\n");
  WriteFile(dir / "twice.csv", "SpellId,Age,Age\nS1,40,40\n");
  // An empty folder: it exists but holds no tables.
  fs::create_directory(dir / "notables");
  const std::string json = (dir / "in.jsonl").string();
  const std::string csv = (dir / "em.csv").string();
  // Misuse of options, CSV input read without what it needs, an output that is the input spelled
  // differently (the extra "." still leads to the same file) and an input that does not exist. One
  // loop can take them all, since the two commands are compared with each other and not with fixed
  // words.
  const std::vector<std::vector<std::string>> cases = {
      {"--format", "xml", json},
      {"--jobs", "-1", json},
      {"--separator", ";", csv},
      {"--mode", "EM", json},
      {"--mode", "EM", "--format", "json", json},
      {"--mode", "RENAL", csv},
      {csv},
      {"--mode", "EM", "--spell-key", "Key", csv},
      {"--mode", "EM", (dir / "twice.csv").string()},
      {json, "-o", (dir / "." / "in.jsonl").string()},
      {(dir / "missing.jsonl").string()},
  };
  for (const std::vector<std::string>& args : cases) {
    std::string shown;
    for (const std::string& arg : args) shown += arg + " ";
    SCOPED_TRACE(shown);
    std::vector<std::string> group = {"group", "-q"};
    // compare needs two sets, so it gets the same one twice; this way the shared arguments are the
    // one thing wrong with its command line.
    std::vector<std::string> compare = {"compare",          "-q",       "--tables",
                                        TALVIK_DEMO_TABLES, "--tables", TALVIK_DEMO_TABLES};
    group.insert(group.end(), args.begin(), args.end());
    compare.insert(compare.end(), args.begin(), args.end());
    const CommandResult grouped = RunTalvik(group, dir);
    const CommandResult compared = RunTalvik(compare, dir);
    EXPECT_NE(grouped.status, 0) << grouped.err;
    EXPECT_EQ(grouped.status, compared.status) << compared.err;
    // The prefixes are checked first because the text is then cut at its first colon: "talvik
    // group: x" and "talvik compare: x" both leave ": x".
    ASSERT_TRUE(grouped.err.starts_with("talvik group: ")) << grouped.err;
    ASSERT_TRUE(compared.err.starts_with("talvik compare: ")) << compared.err;
    EXPECT_EQ(grouped.err.substr(grouped.err.find(':')),
              compared.err.substr(compared.err.find(':')));
  }
  // The set that does not prepare, named alike.
  const CommandResult grouped =
      RunTalvik({"group", "-q", "--tables", (dir / "notables").string(), json}, dir);
  const CommandResult compared = RunTalvik({"compare", "-q", "--tables", TALVIK_DEMO_TABLES,
                                            "--tables", (dir / "notables").string(), json},
                                           dir);
  // Tables that cannot be prepared give 3, not the 2 of misuse.
  EXPECT_EQ(grouped.status, 3);
  EXPECT_EQ(compared.status, 3);
  EXPECT_EQ(grouped.err.substr(grouped.err.find(':')), compared.err.substr(compared.err.find(':')));
}

// One record of one spell makes the counts 1, 1 and 0, so the singular and the plural both show:
// "1 spell" but "0 spells". The run leaves out -q, as the summary on standard error is what is
// read.
TEST(CommandMessagesTest, TheSummaryCountsInTheRightNumber) {
  TempDir dir;
  WriteFile(
      dir / "in.jsonl",
      R"({"Group":"EM","Spell":{"Id":"G","Episodes":[{"Id":"1","Age":"40","Invest":["13"],"Treat":["11"]}]}})"
      "\n");
  const CommandResult run = RunTalvik({"group", (dir / "in.jsonl").string()}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("talvik group: 1 record in 1 spell read in"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("grouped successfully: 1 spell; with errors: 0 spells"), std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace talvik::test
