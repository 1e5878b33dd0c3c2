// How talvik group runs: gzip in and out, the same output whatever the number
// of workers, a worker that dies costs no record, and the exit status says
// how the run went.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/group_test_support.h"

namespace talvik::test {
namespace {

namespace fs = std::filesystem;

// A mixed extract: every example request, many times over, with broken lines
// among them.
std::string MixedJsonLines(size_t copies) {
  std::vector<std::string> requests;
  for (const auto& entry : fs::directory_iterator(fs::path(TALVIK_SOURCE_DIR) / "examples")) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".jsonl") || name.ends_with(".expected.jsonl") ||
        name.ends_with(".explain.jsonl")) {
      continue;
    }
    for (std::string& line : Lines(ReadFile(entry.path()))) requests.push_back(line);
  }
  std::sort(requests.begin(), requests.end());
  std::string text;
  for (size_t i = 0; i < copies; ++i) {
    for (const std::string& request : requests) text += request + "\n";
    text += "broken line " + std::to_string(i) + "\n";
  }
  return text;
}

// PCC spells of several episodes and EM attendances without a spell, with a
// broken row now and then.
std::string MixedCsv(size_t spells) {
  std::string text =
      "SpellId,EpisodeId,Group,PROCODET,CCDate,DISDATE,DISMETH,PCC_CCUF,CCAC,Age,Invest\n";
  for (size_t s = 0; s < spells; ++s) {
    const std::string id = "S" + std::to_string(s);
    if (s % 3 == 0) {
      text += id + ",1,EM,,,,,,,40,13;03\n";
      continue;
    }
    for (size_t e = 1; e <= 1 + s % 5; ++e) {
      text += id + "," + std::to_string(e) + ",PCC,RXX,2021040" + std::to_string(e) +
              ",20210409,1,04," + (e % 2 ? "01;02" : "04") + ",,\n";
    }
    if (s % 7 == 1) text += id + ",x,PCC\n";
  }
  return text;
}

std::string SummaryCounts(const std::string& err) {
  // Everything but the elapsed time and the rate.
  std::string counts;
  for (const std::string& line : Lines(err)) {
    if (line.find(" read in ") != std::string::npos) {
      counts += line.substr(0, line.find(" read in ")) + "\n";
    } else if (line.find("warning:") == std::string::npos) {
      counts += line + "\n";
    }
  }
  return counts;
}

TEST(GroupRunTest, GzipInAndOut) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {{"in.jsonl", MixedJsonLines(3)}, {"in.csv", MixedCsv(50)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string plain = (dir / c.name).string();
    const std::string packed = plain + ".gz";
    const std::string extension = fs::path(c.name).extension().string();
    WriteFile(plain, c.text);
    WriteFile(packed, Gzip(c.text));
    CommandResult reference =
        RunTalvik({"group", "-q", plain, "-o", (dir / ("a" + extension)).string()}, dir);
    ASSERT_EQ(reference.status, 1) << reference.err;  // the broken lines
    const std::string expected = ReadFile(dir / ("a" + extension));
    ASSERT_FALSE(expected.empty());
    for (const std::string& input : {plain, packed}) {
      for (const std::string& output : {"b" + extension, "b" + extension + ".gz"}) {
        SCOPED_TRACE(input + " -> " + output);
        CommandResult run =
            RunTalvik({"group", "-q", "-j", "3", input, "-o", (dir / output).string()}, dir);
        EXPECT_EQ(run.status, 1) << run.err;
        const bool gz = output.ends_with(".gz");
        if (gz) {
          EXPECT_EQ(ReadFile(dir / output).substr(0, 2), "\x1f\x8b");
        }
        EXPECT_EQ(gz ? Gunzip(dir / output) : ReadFile(dir / output), expected);
      }
    }
    // Standard input may be compressed too.
    CommandResult piped = RunTalvik({"group", "-q", "--format", extension.substr(1)}, dir, packed);
    EXPECT_EQ(piped.out, expected);
  }
}

// An input that fails part way (a gzip file cut short) never leaves an output
// under the name of a finished run: the records read before are in the part
// file, which the message names.
TEST(GroupRunTest, AnInputThatFailsPartWayLeavesOnlyAPartFile) {
  TempDir dir;
  const std::string packed = Gzip(MixedJsonLines(200));
  WriteFile(dir / "in.jsonl.gz", packed.substr(0, packed.size() / 2));
  const fs::path output = dir / "out.jsonl";
  WriteFile(output, "an earlier run's output\n");
  CommandResult run =
      RunTalvik({"group", "-q", (dir / "in.jsonl.gz").string(), "-o", output.string()}, dir);
  EXPECT_EQ(run.status, 4) << run.err;
  EXPECT_EQ(ReadFile(output), "an earlier run's output\n");
  EXPECT_NE(run.err.find("the output is incomplete"), std::string::npos) << run.err;
  size_t parts = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    if (entry.path().extension() != ".part") continue;
    ++parts;
    EXPECT_NE(run.err.find(entry.path().filename().string()), std::string::npos) << run.err;
    EXPECT_FALSE(ReadFile(entry.path()).empty());
  }
  EXPECT_EQ(parts, 1u);
}

TEST(GroupRunTest, OneJobAndFourGiveTheSameOutput) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {{"in.jsonl", MixedJsonLines(60)}, {"in.csv", MixedCsv(10000)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / c.name, c.text);
    ASSERT_GT(c.text.size(), 3u << 18) << "big enough for several batches";
    CommandResult one = RunTalvik({"group", "-j", "1", (dir / c.name).string()}, dir);
    CommandResult four = RunTalvik({"group", "-j", "4", (dir / c.name).string()}, dir);
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(four.status, 1);
    EXPECT_EQ(Lines(one.out).size(), Lines(c.text).size());
    EXPECT_TRUE(one.out == four.out) << "outputs differ";
    EXPECT_EQ(SummaryCounts(one.err), SummaryCounts(four.err));
  }
}

// Several megabytes, so that many batches are in flight in the shared slots
// at once and the input is read ahead and the output written behind: each
// form of input and output gives, with eight jobs, the bytes, warnings and
// counts of one job.
TEST(GroupRunTest, ManyJobsGiveWhatOneJobGivesInEveryForm) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {{"in.jsonl", MixedJsonLines(300)}, {"in.csv", MixedCsv(60000)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string plain = (dir / c.name).string();
    const std::string extension = fs::path(c.name).extension().string();
    ASSERT_GT(c.text.size(), 3u << 20);
    WriteFile(plain, c.text);
    WriteFile(plain + ".gz", Gzip(c.text));
    const std::string reference = (dir / ("one" + extension)).string();
    CommandResult one = RunTalvik({"group", "-j", "1", plain, "-o", reference}, dir);
    ASSERT_EQ(one.status, 1) << one.err;  // the broken lines
    const std::string expected = ReadFile(reference);
    for (const std::string& input : {plain, plain + ".gz"}) {
      for (const std::string& output : {"many" + extension, "many" + extension + ".gz"}) {
        SCOPED_TRACE(input + " -> " + output);
        CommandResult many =
            RunTalvik({"group", "-j", "8", input, "-o", (dir / output).string()}, dir);
        EXPECT_EQ(many.status, 1) << many.err;
        const std::string written =
            output.ends_with(".gz") ? Gunzip(dir / output) : ReadFile(dir / output);
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected) << "outputs differ";
        EXPECT_EQ(SummaryCounts(many.err), SummaryCounts(one.err));
        EXPECT_EQ(many.err.substr(0, many.err.find(" read in ")),
                  one.err.substr(0, one.err.find(" read in ")));
      }
    }
  }
}

// The worker processes of the command `parent`.
std::vector<pid_t> Children(pid_t parent) {
  std::vector<pid_t> children;
  std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                   "/children");
  for (pid_t pid; in >> pid;) children.push_back(pid);
  return children;
}

// The bytes the command sent worker `worker` that it has not read: its input
// is the one pipe it reads other than the command's standard input, which it
// inherited (`commandInput`).
size_t UnreadInput(pid_t worker, ino_t commandInput) {
  const std::string proc = "/proc/" + std::to_string(worker);
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(proc + "/fd", ignored)) {
    struct stat status;
    if (stat(entry.path().c_str(), &status) != 0 || !S_ISFIFO(status.st_mode) ||
        status.st_ino == commandInput) {
      continue;
    }
    std::ifstream info(proc + "/fdinfo/" + entry.path().filename().string());
    std::string field;
    unsigned long flags = 0;
    while (info >> field && field != "flags:") {
    }
    info >> std::oct >> flags;
    if ((flags & O_ACCMODE) != O_RDONLY) continue;
    const int fd = open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    int queued = 0;
    ioctl(fd, FIONREAD, &queued);
    close(fd);
    return static_cast<size_t>(queued);
  }
  return 0;
}

TEST(GroupRunTest, AWorkerThatDiesCostsNoRecord) {
  TempDir dir;
  const std::string text = MixedJsonLines(200);
  WriteFile(dir / "in.jsonl", text);
  CommandResult reference = RunTalvik({"group", "-q", "-j", "2", (dir / "in.jsonl").string()}, dir);

  int input[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  struct stat inputStatus;
  ASSERT_EQ(fstat(input[0], &inputStatus), 0);
  const std::string outPath = (dir / "out.jsonl").string();
  const std::string errPath = (dir / "err.txt").string();
  pid_t pid = fork();
  if (pid == 0) {
    StartOwnGroup();
    dup2(input[0], 0);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    execl(TALVIK_CLI_PATH, TALVIK_CLI_PATH, "group", "-j", "2", "-o", outPath.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  // A command that ended early fails the writes, not this program.
  signal(SIGPIPE, SIG_IGN);
  // The whole input, then its end; the command stops reading while the
  // stopped worker holds back the output, so this runs beside the test.
  std::thread feeder;
  auto feed = [&] {
    for (size_t at = 0; at < text.size();) {
      ssize_t n = write(input[1], text.data() + at, text.size() - at);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    close(input[1]);
  };
  pid_t stopped = -1;
  // Whatever fails in here, the stopped worker is killed, the command's input
  // is closed and the command is waited for.
  [&] {
    // The workers are forked before any input is read. The first of them is
    // stopped before there is any: it is the first the command hands work to,
    // so it is certain to hold a batch it has not begun when it is killed.
    // That one is grouped again spell by spell, the others it held are sent
    // again, and no record may be lost whatever else was in flight.
    std::vector<pid_t> workers;
    for (int i = 0; i < 500 && workers.size() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      workers = Children(pid);
    }
    ASSERT_EQ(workers.size(), 2u) << "the kernel does not list child processes";
    stopped = workers[0];  // the kernel lists children in the order they were forked
    kill(stopped, SIGSTOP);
    feeder = std::thread(feed);
    const auto deadline = std::chrono::steady_clock::now() + kCommandDeadline;
    while (UnreadInput(stopped, inputStatus.st_ino) == 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the stopped worker got no batch";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }();
  if (stopped > 0) kill(stopped, SIGKILL);
  if (!feeder.joinable()) close(input[1]);
  const int status = WaitForCommand(pid);
  if (feeder.joinable()) feeder.join();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);  // the broken lines, no more
  EXPECT_EQ(ReadFile(outPath), reference.out);
  EXPECT_NE(ReadFile(errPath).find("1 worker processes stopped and were replaced; 1 batches they "
                                   "were grouping were grouped again spell by spell"),
            std::string::npos)
      << ReadFile(errPath);
}

TEST(GroupRunTest, ExitStatus) {
  TempDir dir;
  WriteFile(dir / "good.jsonl", MixedJsonLines(1).substr(0, MixedJsonLines(1).rfind("broken")));
  WriteFile(dir / "bad.jsonl", MixedJsonLines(1));
  WriteFile(dir / "em.csv", "SpellId,Age,Invest\nS1,40,13\n");
  WriteFile(dir / "em-group.csv", "SpellId,Group,Age,Invest\nS1,EM,40,13\n");
  WriteFile(dir / "twice.csv", "SpellId,Age,Age\nS1,40,40\n");
  WriteFile(dir / "empty.csv", "");
  const std::string packed = Gzip(MixedJsonLines(3));
  WriteFile(dir / "cut.jsonl.gz", packed.substr(0, packed.size() / 2));
  WriteFile(dir / "appended.jsonl.gz", packed + MixedJsonLines(2));
  fs::create_directory(dir / "notables");
  const std::string good = (dir / "good.jsonl").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;  // in the messages on standard error
  };
  const std::vector<Case> cases = {
      {{good}, 0, ""},
      {{(dir / "bad.jsonl").string()}, 1, "warning: line "},
      {{"--mode", "EM", (dir / "em.csv").string()}, 0, ""},
      {{(dir / "em-group.csv").string()}, 0, ""},
      {{"--mode", "EM", (dir / "empty.csv").string()}, 0, ""},
      {{"--format", "xml", good}, 2, "unknown --format"},
      {{"--mode", "EM", good}, 2, "--mode is for CSV input"},
      {{"--mode", "RENAL", (dir / "em.csv").string()}, 2, "unknown --mode \"RENAL\""},
      {{(dir / "em.csv").string()}, 2, "give --mode or a \"Group\" column"},
      {{"--mode", "EM", "--spell-key", "Key", (dir / "em.csv").string()},
       2,
       "no spell key column \"Key\""},
      {{"--mode", "EM", (dir / "twice.csv").string()}, 2, "names column \"Age\" twice"},
      {{"--jobs", "-1", good}, 2, "--jobs"},
      {{good, "-o", good}, 2, "would overwrite the input"},
      {{"--tables", (dir / "notables").string(), good},
       3,
       "cannot open " + (dir / "notables").string() + "/ValidationLists.csv.enc"},
      {{(dir / "missing.jsonl").string()}, 4, "cannot open " + (dir / "missing.jsonl").string()},
      {{(dir / "cut.jsonl.gz").string()},
       4,
       "cannot read " + (dir / "cut.jsonl.gz").string() + ": unexpected end of file"},
      {{(dir / "appended.jsonl.gz").string()},
       4,
       "cannot read " + (dir / "appended.jsonl.gz").string() + ": the bytes from " +
           std::to_string(packed.size()) + " on follow the last gzip member and are not gzip"},
      {{good, "-o", (dir / "no" / "such" / "out.jsonl").string()}, 4, "cannot create"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"group"};
    if (c.args.front() != "--jobs") args.insert(args.end(), {"-j", "2"});
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    CommandResult run = RunTalvik(args, dir);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // The help tells every status.
  CommandResult help = RunTalvik({"group", "--help"}, dir);
  EXPECT_EQ(help.status, 0);
  for (const char* status :
       {"0  every record", "1  some records", "2  the command", "3  the tables", "4  the input"}) {
    EXPECT_NE(help.out.find(status), std::string::npos) << status;
  }
}

}  // namespace
}  // namespace talvik::test
