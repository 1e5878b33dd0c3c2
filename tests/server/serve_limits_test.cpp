// What one client may cost talvik serve: the episodes of a spell and the size
// of a response are bounded before memory is spent on them, slow or idle
// connections neither hold up other clients nor stay open for ever, and a
// client beyond the connections served at once is answered without delay.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/allowed_hosts.h"
#include "server/grouping_server.h"
#include "server/served_table_sets.h"
#include "server/served_tariff_sets.h"
#include "server/server_limits.h"
#include "support/serve_test_support.h"

namespace talvik {
namespace {

using serve_test::Connect;
using serve_test::Get;
using serve_test::HttpResponse;
using serve_test::Post;
using serve_test::SendAll;
using serve_test::ServeProcess;
using Clock = std::chrono::steady_clock;

// Four times the most episodes a mode expects (87).
constexpr int kDefaultMaxEpisodes = 348;

// An admitted patient care spell of `count` episodes; `extra` names further
// episode items to return, each as many times as it is listed.
std::string ApcSpell(int count, const std::vector<std::string>& extra = {}) {
  std::string episodes;
  for (int i = 0; i < count; ++i) {
    episodes += std::string(i ? "," : "") + R"({"Id":")" + std::to_string(i) +
                R"(","Age":"45","Diagnosis":["K358"]})";
  }
  std::string names;
  for (const std::string& name : extra) names += (names.empty() ? "\"" : ",\"") + name + "\"";
  return R"({"Group":"APC","Spell":{"Id":"S","Episodes":[)" + episodes +
         R"(]},"ExtraEpisodeItems":[)" + names + "]}";
}

TEST(ServeLimitsTest, SpellsBeyondTheEpisodeLimitAreRefusedBeforeGrouping) {
  ServeProcess server({"--tables", TALVIK_DEMO_TABLES});
  ASSERT_GT(server.port(), 0) << server.errors();
  HttpResponse response = Post(server.port(), "/api/group", ApcSpell(kDefaultMaxEpisodes));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body.rfind("{\"Success\"", 0), 0u);

  response = Post(server.port(), "/api/group", ApcSpell(kDefaultMaxEpisodes + 1));
  EXPECT_EQ(response.status, 413);
  EXPECT_EQ(response.header("content-type"), "application/json; charset=utf-8");
  EXPECT_EQ(response.body,
            "{\"Error\":\"The spell has more than 348 episodes, the most one request may hold "
            "here (--max-episodes)\"}");

  // The largest spell a 1 MiB body holds (the plug-in took 634 MB for it).
  std::string huge = ApcSpell(0);
  const std::string episode = R"({"Id":"1"},)";
  std::string many;
  while (many.size() + episode.size() + huge.size() < (1u << 20)) many += episode;
  many.pop_back();
  huge.insert(huge.find('[') + 1, many);
  EXPECT_EQ(Post(server.port(), "/api/group", huge).status, 413);

  // Responses beyond 8 MiB are not made: every episode lists its diagnosis again
  // and again.
  const std::vector<std::string> extra(2000, "Diagnosis");
  response = Post(server.port(), "/api/group", ApcSpell(kDefaultMaxEpisodes, extra));
  EXPECT_EQ(response.status, 413);
  EXPECT_NE(response.body.find("more than the 8 MiB this server answers with"), std::string::npos)
      << response.body;
  // An explanation says that it is the answer, not the request, that is too large.
  response = Post(server.port(), "/api/explain", ApcSpell(kDefaultMaxEpisodes, extra));
  EXPECT_EQ(response.status, 413);
  EXPECT_EQ(response.body.rfind("{\"Error\":\"The explained response would be ", 0), 0u)
      << response.body;
  EXPECT_NE(response.body.find("it is the response, not the request, that is too large"),
            std::string::npos)
      << response.body;
  EXPECT_EQ(server.stop(SIGTERM), 0) << server.errors();

  ServeProcess lowered({"--tables", TALVIK_DEMO_TABLES, "--max-episodes", "2"});
  ASSERT_GT(lowered.port(), 0) << lowered.errors();
  EXPECT_EQ(Post(lowered.port(), "/api/group", ApcSpell(2)).status, 200);
  EXPECT_EQ(Post(lowered.port(), "/api/group", ApcSpell(3)).status, 413);
}

// Twenty clients that send a header line a second, and one that sends nothing,
// beside a client that groups requests one after another.
TEST(ServeLimitsTest, SlowClientsDelayNoOneAndAreCutOffAtTheDeadline) {
  ServeProcess server({"--tables", TALVIK_DEMO_TABLES});
  ASSERT_GT(server.port(), 0) << server.errors();
  constexpr int kSlowClients = 20;
  // A request must arrive whole within 10 s; an idle connection is closed after 5 s.
  constexpr auto kRequestDeadline = std::chrono::seconds(10);
  constexpr auto kIdleTimeout = std::chrono::seconds(5);
  std::vector<double> slowClosedAfter(kSlowClients, -1);
  std::vector<std::thread> slow;
  for (int i = 0; i < kSlowClients; ++i) {
    slow.emplace_back([&, i] {
      const int socket = Connect(server.port());
      if (socket < 0) return;
      const auto start = Clock::now();
      SendAll(socket, "POST /api/group HTTP/1.1\r\nHost: 127.0.0.1\r\n");
      for (int line = 0; Clock::now() - start < 2 * kRequestDeadline; ++line) {
        if (!SendAll(socket, "X-Slow: " + std::to_string(line) + "\r\n")) break;
        pollfd ready{socket, POLLIN, 0};
        if (poll(&ready, 1, 1000) > 0) {
          char c;
          if (recv(socket, &c, 1, 0) <= 0) break;  // closed by the server
        }
      }
      slowClosedAfter[i] = std::chrono::duration<double>(Clock::now() - start).count();
      close(socket);
    });
  }
  double idleClosedAfter = -1;
  std::thread idle([&] {
    const int socket = Connect(server.port());
    const auto start = Clock::now();
    char c;
    pollfd ready{socket, POLLIN, 0};
    if (socket >= 0 && poll(&ready, 1, 20000) > 0 && recv(socket, &c, 1, 0) == 0) {
      idleClosedAfter = std::chrono::duration<double>(Clock::now() - start).count();
    }
    if (socket >= 0) close(socket);
  });

  std::this_thread::sleep_for(std::chrono::seconds(2));  // all slow clients under way
  const std::string request = ApcSpell(3);
  double slowest = 0;
  int answered = 0;
  for (const auto until = Clock::now() + std::chrono::seconds(5); Clock::now() < until;) {
    const auto start = Clock::now();
    answered += Post(server.port(), "/api/group", request).status == 200;
    slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - start).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_GE(answered, 10);
  EXPECT_LT(slowest, 1.0) << "a normal request waited behind the slow clients";

  idle.join();
  for (std::thread& thread : slow) thread.join();
  EXPECT_GT(idleClosedAfter, 0.8 * std::chrono::duration<double>(kIdleTimeout).count());
  EXPECT_LT(idleClosedAfter, 1.5 * std::chrono::duration<double>(kIdleTimeout).count());
  for (double after : slowClosedAfter) {
    EXPECT_GT(after, 0.8 * std::chrono::duration<double>(kRequestDeadline).count());
    EXPECT_LT(after, 1.3 * std::chrono::duration<double>(kRequestDeadline).count());
  }
  EXPECT_EQ(server.stop(SIGTERM), 0) << server.errors();
}

// The server of talvik serve in this process, with the demonstration tables
// and limits of the test's own.
class InProcessServer {
 public:
  explicit InProcessServer(const server::ServerLimits& limits) {
    std::string error;
    std::string warning;
    if (!tables_.add({"demo", TALVIK_DEMO_TABLES}, false, error, warning)) return;
    server_ = std::make_unique<server::GroupingServer>(
        tables_, tariffs_, limits, server::AllowedHosts("127.0.0.1", {}),
        std::map<std::string, std::string, std::less<>>{{"demo", "{}"}});
    port_ = server_->bind("127.0.0.1", 0);
    if (port_ > 0) thread_ = std::thread([this] { server_->run(); });
  }
  ~InProcessServer() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  server::ServedTableSets tables_;
  server::ServedTariffSets tariffs_;
  std::unique_ptr<server::GroupingServer> server_;
  int port_ = -1;
  std::thread thread_;
};

// Whether the server has answered or closed `socket` (without waiting).
bool HeardFrom(int socket) {
  pollfd ready{socket, POLLIN, 0};
  return poll(&ready, 1, 0) > 0;
}

// Four threads: clients that hold theirs with half a request do not make a
// further client wait until they are cut off; a connection idle between
// requests gives its thread up to one that waits.
TEST(ServeLimitsTest, ClientsBeyondTheConnectionsServedAreAnsweredAtOnce) {
  server::ServerLimits limits;
  limits.connections = 4;
  limits.maxEpisodes = kDefaultMaxEpisodes;
  // Longer than a client here waits: the idle connection must give way sooner.
  limits.idleTimeout = std::chrono::seconds(60);
  InProcessServer server(limits);
  ASSERT_GT(server.port(), 0);
  const std::string request = ApcSpell(3);
  const auto halfRequest = [&] {
    const int socket = Connect(server.port());
    SendAll(socket, "POST /api/group HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    return socket;
  };

  // One idle connection and three slow clients take every thread.
  const int idle = Connect(server.port());
  ASSERT_TRUE(SendAll(idle, "GET /api/tables HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  std::atomic<bool> idleAnswered = false;
  bool idleClosed = false;
  std::thread idleClient([&] {
    std::string answer;
    char chunk[4096];
    pollfd ready{idle, POLLIN, 0};
    for (ssize_t count = 1; count > 0 && poll(&ready, 1, 10000) > 0;) {
      count = recv(idle, chunk, sizeof chunk, 0);
      if (count > 0) answer.append(chunk, static_cast<size_t>(count));
      if (answer.find("\"Tables\"") != std::string::npos) idleAnswered = true;
      idleClosed = count == 0;
    }
    close(idle);
  });
  // Its answer has come before the others connect.
  for (const auto until = Clock::now() + std::chrono::seconds(10);
       !idleAnswered && Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::vector<int> slow;
  for (int i = 0; i < 3; ++i) slow.push_back(halfRequest());

  EXPECT_EQ(Post(server.port(), "/api/group", request).status, 200);
  idleClient.join();
  EXPECT_TRUE(idleClosed) << "the idle connection kept its thread";

  // Four slow clients: one more is refused, saying when to come back.
  slow.push_back(halfRequest());
  const HttpResponse refused = Post(server.port(), "/api/group", request);
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.header("retry-after"), "1");
  EXPECT_EQ(refused.header("connection"), "close");
  EXPECT_EQ(refused.header("content-type"), "text/plain; charset=utf-8");
  EXPECT_NE(refused.body.find("as many connections as it takes (4)"), std::string::npos)
      << refused.body;
  EXPECT_EQ(Get(server.port(), "/").status, 503);
  for (const int socket : slow) {
    EXPECT_FALSE(HeardFrom(socket)) << "answered only once the slow clients were cut off";
  }

  // Once they leave, their threads serve again.
  for (const int socket : slow) close(socket);
  int status = 0;
  for (const auto until = Clock::now() + std::chrono::seconds(10);
       status != 200 && Clock::now() < until;) {
    status = Post(server.port(), "/api/group", request).status;
  }
  EXPECT_EQ(status, 200);
}

}  // namespace
}  // namespace talvik
