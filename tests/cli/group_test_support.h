// Running the built talvik command on small files in a temporary folder, for
// the tests of `talvik group`.
#ifndef TALVIK_TESTS_CLI_GROUP_TEST_SUPPORT_H_
#define TALVIK_TESTS_CLI_GROUP_TEST_SUPPORT_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace talvik::test {

struct CommandResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Gzip through the system's gzip, which also checks that what the command
// writes is read by other tools.
inline std::string Filter(const std::string& command, const std::string& input) {
  char pattern[] = "/tmp/talvik-gzip-XXXXXX";
  int fd = mkstemp(pattern);
  if (fd < 0) return {};
  close(fd);
  WriteFile(pattern, input);
  std::string output;
  if (FILE* pipe = popen((command + " < " + pattern).c_str(), "r")) {
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  unlink(pattern);
  return output;
}

inline std::string Gzip(const std::string& text) { return Filter("gzip -c", text); }

// Expands a gzip file, all members of it.
inline std::string Gunzip(const std::filesystem::path& path) {
  return Filter("gzip -dc", ReadFile(path));
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "talvik-group-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A command that has not ended by then is taken to hang: far beyond what any
// of these runs takes on a loaded machine.
inline constexpr std::chrono::seconds kCommandDeadline{120};

// Waits for the command `pid`, started in a process group of its own (see
// StartOwnGroup), and returns its wait status. One that outlives the deadline
// is killed with its workers and the test fails, rather than hanging.
inline int WaitForCommand(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + kCommandDeadline;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return status;
    if (std::chrono::steady_clock::now() >= deadline) break;
    usleep(10000);
  }
  ADD_FAILURE() << "the command did not end within " << kCommandDeadline.count()
                << " s; it was killed";
  kill(-pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// In the child before exec: the command and the workers it forks form one
// group, which WaitForCommand can kill as a whole.
inline void StartOwnGroup() { setpgid(0, 0); }

// Runs the talvik command with `args`, standard input from `stdinPath` (or
// /dev/null), and collects what it writes.
inline CommandResult RunTalvik(const std::vector<std::string>& args, const TempDir& dir,
                               const std::string& stdinPath = "/dev/null") {
  const std::string outPath = (dir / ".stdout").string();
  const std::string errPath = (dir / ".stderr").string();
  pid_t pid = fork();
  if (pid == 0) {
    StartOwnGroup();
    int in = open(stdinPath.c_str(), O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    std::string program = TALVIK_CLI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  const int status = WaitForCommand(pid);
  CommandResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

}  // namespace talvik::test

#endif  // TALVIK_TESTS_CLI_GROUP_TEST_SUPPORT_H_
