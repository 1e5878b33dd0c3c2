// talvik group stopped by SIGINT or SIGTERM: the output file never looks
// complete, and the command says how much of it was written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/group_test_support.h"

namespace talvik::test {
namespace {

// One complete record with its newline, 110 bytes in all, so copies can be joined end to end as
// JSON Lines input.
const char kRequest[] =
    R"({"Group":"EM","Spell":{"Id":"G","Episodes":[{"Id":"1","Age":"40","Invest":["13","03"],"Treat":["11","01"]}]}})"
    "\n";

TEST(GroupInterruptTest, AnInterruptedRunLeavesOnlyAPartFileAndSaysSo) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    const std::string fifo = (dir / "in.jsonl").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path output = dir / "out.jsonl";
    // Stands in for a finished result under the final name; the run must leave these bytes
    // untouched when it is interrupted.
    WriteFile(output, "an earlier run's output\n");
    const std::string errPath = (dir / ".stderr").string();
    const pid_t pid = fork();
    if (pid == 0) {
      StartOwnGroup();
      int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      execl(TALVIK_CLI_PATH, TALVIK_CLI_PATH, "group", "-q", "-j", "1", fifo.c_str(), "-o",
            output.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl fails; _exit skips the exit handlers and stdio buffers copied from
      // the test process, and 127 then fails the check for status 4.
      _exit(127);
    }
    // The input stays open, so the run cannot end before the signal.
    const int in = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(in, 0);
    std::string lines;
    for (int i = 0; i < 20000; ++i) lines += kRequest;
    // At 20000 * 110 = 2,200,000 bytes this is far more than a pipe holds by default, so the write
    // returns only after the command has read most of it.
    ASSERT_EQ(write(in, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    // The part file's name carries the command's process id, which is the one fork returned
    // because exec keeps it.
    const std::filesystem::path part = dir / ("out.jsonl." + std::to_string(pid) + ".part");
    const auto deadline = std::chrono::steady_clock::now() + kCommandDeadline;
    std::error_code ignored;
    auto written = [&] {
      const uintmax_t size = std::filesystem::file_size(part, ignored);
      // On a missing file file_size sets the error code and returns the largest uintmax_t, so the
      // size alone would pass as written.
      return !ignored && size > 0;
    };
    while (!written() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, signal);
    close(in);  // whether the signal came while the command was reading or not
    const int status = WaitForCommand(pid);
    const std::string err = ReadFile(errPath);
    // A normal exit shows that the command caught the signal and finished by itself; death by the
    // signal would fail here.
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), 4) << err;
    EXPECT_EQ(ReadFile(output), "an earlier run's output\n");
    const size_t records = Lines(ReadFile(part)).size();
    EXPECT_GT(records, 0u);
    EXPECT_NE(err.find(std::string("interrupted by ") +
                       (signal == SIGINT ? "SIGINT: " : "SIGTERM: ") + std::to_string(records) +
                       " records written to " + part.string() + "; the output is incomplete"),
              std::string::npos)
        << err;
  }
}

}  // namespace
}  // namespace talvik::test
