// What the command says when it is misused or cannot write: each message
// names the problem and the exit status is the one the help gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/group_test_support.h"

namespace talvik::test {
namespace {

// Runs `arguments` through the shell, so that a case can redirect.
CommandResult Shell(const std::string& arguments, const TempDir& dir) {
  const std::string err = (dir / ".stderr").string();
  const int raw =
      std::system((std::string(TALVIK_CLI_PATH) + " " + arguments + " 2>'" + err + "'").c_str());
  CommandResult run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.err = ReadFile(err);
  return run;
}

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
