// Soak run of talvik serve: the largest requests it groups, sent again and
// again from several clients at once, with the server's resident memory
// watched. Each request is a spell of as many episodes as the server takes
// (348), filling the 1 MiB body, whose response comes just under the 8 MiB a
// response may be; between them come requests the server must refuse (a 1 MiB
// body of 80,000 episodes, and a spell whose response would be too long).
//
//   talvik_serve_soak_bench [--requests N] [--clients C] [--slack-mb S] [--server PATH]
//
// Sends N requests (default 240) over C connections at a time (default 8) and
// prints the server's resident set size after a warm-up pass and at ten points
// after, and its peak. Every grouped answer must equal the first one. Exits 1
// when resident memory grew by more than S MiB (default 16) after the warm-up
// or an answer was wrong. --server runs another build of the command, to set
// the figures beside those of an earlier version.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/serve_test_support.h"
#include "talvik/talvik.h"

namespace {

using talvik::serve_test::HttpResponse;
using talvik::serve_test::Post;
using talvik::serve_test::ServeProcess;

constexpr int kEpisodes = 348;
constexpr size_t kMaxBodyBytes = 1 << 20;
constexpr size_t kMaxResponseBytes = 8 << 20;

struct Options {
  int requests = 240;
  int clients = 8;
  long slackMb = 16;
  std::string server = TALVIK_CLI_PATH;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    if (name == "--requests") {
      options.requests = std::atoi(argv[i + 1]);
    } else if (name == "--clients") {
      options.clients = std::atoi(argv[i + 1]);
    } else if (name == "--slack-mb") {
      options.slackMb = std::atol(argv[i + 1]);
    } else if (name == "--server") {
      options.server = argv[i + 1];
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && options.requests > 0 && options.clients > 0;
}

// A figure of /proc/PID/status in MiB: "VmRSS:" now, "VmHWM:" the peak.
long StatusMb(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size()) / 1024;
  }
  return -1;
}

// A spell of `episodes` episodes, each listing `diagnoses` diagnoses, whose
// response repeats every episode's diagnoses `repeats` times.
std::string Spell(int episodes, int diagnoses, int repeats) {
  std::string codes;
  for (int i = 0; i < diagnoses; ++i) codes += std::string(i ? "," : "") + "\"K358\"";
  std::string text = R"({"Group":"APC","Spell":{"Id":"S","Episodes":[)";
  for (int i = 0; i < episodes; ++i) {
    text += std::string(i ? "," : "") + R"({"Id":")" + std::to_string(i) +
            R"(","Age":"45","SEX":"1","CLASSPAT":"1","ADMIMETH":"11","EpiDur":"4",)" +
            R"("Diagnosis":[)" + codes + "]}";
  }
  text += R"(]},"ExtraEpisodeItems":[)";
  for (int i = 0; i < repeats; ++i) text += std::string(i ? "," : "") + "\"Diagnosis\"";
  return text + "]}";
}

size_t ResponseLength(const std::string& request) {
  std::vector<char> buffer(256);
  return CS_Process(0, request.c_str(), buffer.data(), static_cast<unsigned>(buffer.size()));
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: talvik_serve_soak_bench [--requests N] [--clients C] [--slack-mb S] "
                 "[--server PATH]\n");
    return 2;
  }
  CS_Prepare(TALVIK_DEMO_TABLES);
  // The largest spell: as many diagnoses as fill the body, then as many
  // repeats as keep the response within its limit.
  int diagnoses = 1;
  while (Spell(kEpisodes, diagnoses + 1, 1).size() <= kMaxBodyBytes) ++diagnoses;
  int repeats = 1;
  while (ResponseLength(Spell(kEpisodes, diagnoses, repeats + 1)) <= kMaxResponseBytes) ++repeats;
  const std::string largest = Spell(kEpisodes, diagnoses, repeats);
  const std::string tooLong = Spell(kEpisodes, diagnoses, repeats + 1);
  std::string tooMany = R"({"Group":"APC","Spell":{"Id":"S","Episodes":[{"Id":"1"})";
  while (tooMany.size() + 16 < kMaxBodyBytes) tooMany += R"(,{"Id":"1"})";
  tooMany += "]}}";
  std::printf("largest request %zu bytes, response %zu bytes; %d requests over %d clients\n",
              largest.size(), ResponseLength(largest), options.requests, options.clients);

  ServeProcess server({"--tables", TALVIK_DEMO_TABLES}, options.server);
  if (server.port() <= 0) {
    std::fprintf(stderr, "the server did not start: %s\n", server.errors().c_str());
    return 1;
  }
  const std::string expected = Post(server.port(), "/api/group", largest).body;
  std::atomic<int> next{0};
  std::atomic<int> wrong{0};
  auto send = [&](int count) {
    const int end = next + count;
    std::vector<std::thread> clients;
    for (int c = 0; c < options.clients; ++c) {
      clients.emplace_back([&] {
        for (int i; (i = next++) < end;) {
          // Two of every three requests are the largest grouped, the third is refused.
          const std::string& request = i % 3 < 2 ? largest : i % 6 == 2 ? tooMany : tooLong;
          const HttpResponse response = Post(server.port(), "/api/group", request);
          const bool right = &request == &largest
                                 ? response.status == 200 && response.body == expected
                                 : response.status == 413;
          if (!right) ++wrong;
        }
      });
    }
    for (std::thread& client : clients) client.join();
    next = end;
  };

  send(3 * options.clients);
  const long warm = StatusMb(server.pid(), "VmRSS:");
  std::printf("resident after warm-up: %ld MiB\n", warm);
  long last = warm;
  for (int step = 1; step <= 10; ++step) {
    send(options.requests / 10);
    last = StatusMb(server.pid(), "VmRSS:");
    std::printf("after %4d requests: %ld MiB\n", step * (options.requests / 10), last);
  }
  const long peak = StatusMb(server.pid(), "VmHWM:");
  std::printf(
      "resident grew %ld MiB after the warm-up (slack %ld MiB); peak %ld MiB; %d wrong "
      "answers\n",
      last - warm, options.slackMb, peak, wrong.load());
  return last - warm <= options.slackMb && wrong == 0 ? 0 : 1;
}
