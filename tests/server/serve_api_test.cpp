// The HTTP API and the page of talvik serve, against the built command
// listening on a loopback port with the demonstration tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/serve_test_support.h"
#include "talvik/talvik.h"

namespace talvik {
namespace {

namespace fs = std::filesystem;
using serve_test::Get;
using serve_test::HttpResponse;
using serve_test::Post;
using serve_test::SendRaw;
using serve_test::ServeProcess;

// 1,048,576 bytes: a body of exactly this size is accepted and one byte more is refused.
constexpr size_t kMaxRequestBytes = 1 << 20;

// What the library itself answers, prepared with the same tables.
std::string LibrarySchema() {
  // The library runs in this process, apart from the server's, and needs the tables prepared here
  // as well. Each helper does this itself, so they can be called in any order.
  CS_Prepare(TALVIK_DEMO_TABLES);
  // The call without a buffer only asks for the size. The count includes the terminating NUL,
  // which is why one is taken off below to get the length of the text.
  std::string text(CS_GetSchema(nullptr, 0) + 1, '\0');
  text.resize(CS_GetSchema(text.data(), static_cast<unsigned>(text.size())) - 1);
  return text;
}

std::string LibraryResponse(const std::string& request) {
  CS_Prepare(TALVIK_DEMO_TABLES);
  std::vector<char> buffer(256);
  for (;;) {
    const unsigned count = CS_Process(0, request.c_str(), buffer.data(), buffer.size());
    // A count below the buffer size means the whole answer fitted, and the last character counted
    // is the NUL. A count equal to the size is treated as not fitting.
    if (count < buffer.size()) return std::string(buffer.data(), count - 1);
    // One more than the count, so that the next round passes the strict comparison: a count of
    // 1000 gives a buffer of 1001. The request is processed anew in that round.
    buffer.resize(count + 1);
  }
}

// Grows its buffer by the same rule as LibraryResponse, but through the call that explains the
// result.
std::string LibraryExplanation(const std::string& request) {
  CS_Prepare(TALVIK_DEMO_TABLES);
  std::vector<char> buffer(256);
  for (;;) {
    const unsigned count = CS_ProcessExplained(0, request.c_str(), buffer.data(), buffer.size());
    if (count < buffer.size()) return std::string(buffer.data(), count - 1);
    buffer.resize(count + 1);
  }
}

std::string ReadFile(const fs::path& path) {
  // Binary mode keeps line ends as they are, so the text can be compared byte for byte with a
  // response body. A file that cannot be opened reads as empty.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The first request of every example file: each mode, with errors and without.
std::vector<std::string> ExampleRequests() {
  std::vector<std::string> requests;
  // The order of a directory listing is unspecified, so callers must not count on a certain
  // request coming first. The source directory is joined as plain text and has to end with a
  // slash.
  for (const auto& entry : fs::directory_iterator(std::string(TALVIK_SOURCE_DIR) + "examples")) {
    const std::string name = entry.path().filename().string();
    // The expected and explained outputs end in .jsonl as well, so they have to be left out by
    // their longer endings.
    if (!name.ends_with(".jsonl") || name.ends_with(".expected.jsonl") ||
        name.ends_with(".explain.jsonl")) {
      continue;
    }
    std::ifstream in(entry.path());
    std::string line;
    if (std::getline(in, line) && !line.empty()) requests.push_back(line);
  }
  return requests;
}

class ServeApiTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new ServeProcess({"--tables", TALVIK_DEMO_TABLES}); }
  static void TearDownTestSuite() {
    // Stopping is itself a check: on SIGTERM the command has to end with status 0. The server's
    // messages are read before the object is deleted.
    EXPECT_EQ(server_->stop(SIGTERM), 0) << server_->errors();
    delete server_;
    server_ = nullptr;
  }
  // A fatal failure in SetUp keeps the test body from running, so a server that did not start is
  // reported with its own messages instead of as failed connections.
  void SetUp() override { ASSERT_GT(server_->port(), 0) << server_->errors(); }

  static int port() { return server_->port(); }
  static ServeProcess* server_;
};

ServeProcess* ServeApiTest::server_ = nullptr;

TEST_F(ServeApiTest, ListensOnLoopbackAndSaysWhere) {
  EXPECT_EQ(server_->url(), "http://127.0.0.1:" + std::to_string(port()) + "/");
}

TEST_F(ServeApiTest, SchemaIsWhatTheLibraryWrites) {
  const HttpResponse response = Get(port(), "/api/schema");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.header("content-type"), "application/json; charset=utf-8");
  EXPECT_EQ(response.body, LibrarySchema());
}

TEST_F(ServeApiTest, GroupAnswersWhatTheLibraryAnswers) {
  const std::vector<std::string> requests = ExampleRequests();
  // Keeps the loop from passing because it found few or no examples.
  ASSERT_GE(requests.size(), 7u);
  for (const std::string& request : requests) {
    const HttpResponse response = Post(port(), "/api/group", request);
    EXPECT_EQ(response.status, 200) << request;
    EXPECT_EQ(response.header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(response.body, LibraryResponse(request)) << request;
  }
  // What the plug-in makes of text that is no request, passed on as it is.
  EXPECT_EQ(Post(port(), "/api/group", "not json").body, "{}");
}

TEST_F(ServeApiTest, ExplainAnswersWhatTheLibraryExplains) {
  for (const std::string& request : ExampleRequests()) {
    const HttpResponse response = Post(port(), "/api/explain", request);
    EXPECT_EQ(response.status, 200) << request;
    EXPECT_EQ(response.body, LibraryExplanation(request)) << request;
  }
  const std::string request = "{\"Group\":\"EM\",\"Spell\":{}}";
  EXPECT_EQ(Post(port(), "/api/explain", request, "text/plain").status, 415);
  // The NUL is added as a string of length one; adding the literal "\0" would append nothing,
  // since a C string ends there.
  EXPECT_EQ(Post(port(), "/api/explain", request + std::string(1, '\0')).status, 400);
  EXPECT_EQ(Get(port(), "/api/explain").status, 405);
}

// The words of the page: every data item's, and the demonstration tables' own
// for their HRGs and flags.
TEST_F(ServeApiTest, DescriptionsGiveWordsForItemsAndCodes) {
  const HttpResponse response = Get(port(), "/api/descriptions");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.header("content-type"), "application/json; charset=utf-8");
  EXPECT_NE(response.body.find("\"Items\":{\"Id\":\""), std::string::npos) << response.body;
  EXPECT_NE(response.body.find("\"UZ01Z\":\"Invalid Primary Diagnosis\""), std::string::npos);
  EXPECT_NE(response.body.find("\"P\":\"Grouped by a procedure\""), std::string::npos);
}

// Beyond the first buffer: every episode lists its diagnoses 300 times.
TEST_F(ServeApiTest, LongResponsesArriveWhole) {
  std::string episodes;
  for (int i = 1; i <= 12; ++i) {
    if (i > 1) episodes += ",";
    // The modulo keeps ids at two characters, so episodes 11 and 12 repeat the ids "01" and "02".
    episodes += "{\"Id\":\"0" + std::to_string(i % 10) +
                "\",\"Diagnosis\":[\"K358\",\"E119\",\"I10X\",\"J189\",\"N179\"]}";
  }
  std::string extra;
  // Twelve episodes with 300 listings of five codes each make 18,000 codes in the answer.
  for (int i = 0; i < 300; ++i) extra += std::string(i ? "," : "") + "\"Diagnosis\"";
  const std::string request = "{\"Group\":\"APC\",\"Spell\":{\"Id\":\"1\",\"Episodes\":[" +
                              episodes + "]},\"ExtraEpisodeItems\":[" + extra + "]}";
  const HttpResponse response = Post(port(), "/api/group", request);
  EXPECT_EQ(response.status, 200);
  // Without this check the comparison below could pass on a short answer that needed no larger
  // buffer.
  EXPECT_GT(response.body.size(), 128u * 1024);
  EXPECT_EQ(response.body, LibraryResponse(request));
}

// The plug-in serves one call at a time; the server takes requests on many
// threads and must hand them over one by one.
TEST_F(ServeApiTest, RequestsAtTheSameTimeAreAnsweredAsAlone) {
  const std::vector<std::string> requests = ExampleRequests();
  std::vector<std::string> expected;
  // The expected answers are worked out before any thread starts, because the library in this
  // process must not be called from several threads at once either.
  for (const std::string& request : requests) expected.push_back(LibraryResponse(request));
  // Each client has a counter of its own, so the threads need no lock, and the counters are read
  // only after all have been joined.
  std::vector<int> wrong(8, 0);
  std::vector<std::thread> clients;
  for (size_t client = 0; client < wrong.size(); ++client) {
    // The client number is captured by value because the loop goes on changing it while the thread
    // runs; the rest is captured by reference and outlives the threads, which are joined below.
    clients.emplace_back([&, client] {
      for (size_t round = 0; round < 3 * requests.size(); ++round) {
        // Clients start at different requests, so unlike ones are under way together: with 7
        // requests, client 3 starts at 3 and client 7 at 0. Each client sends every request three
        // times.
        const size_t which = (client + round) % requests.size();
        if (Post(port(), "/api/group", requests[which]).body != expected[which]) ++wrong[client];
      }
    });
  }
  for (std::thread& thread : clients) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(wrong.size(), 0));
}

TEST_F(ServeApiTest, BodiesUpToTheLimitAreGroupedBeyondItRefused) {
  const std::string request = "{\"Group\":\"EM\",\"Spell\":{\"Id\":\"1\"}}";
  // JSON allows spaces after the value, so the padding brings the body to exactly the limit
  // without changing the answer, which is compared with that of the unpadded request.
  std::string atLimit = request + std::string(kMaxRequestBytes - request.size(), ' ');
  HttpResponse response = Post(port(), "/api/group", atLimit);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, LibraryResponse(request));

  response = Post(port(), "/api/group", atLimit + " ");
  EXPECT_EQ(response.status, 413);
  EXPECT_EQ(response.body, "413 Payload Too Large\n");
  // The refusal carries the same headers as every answer.
  EXPECT_NE(response.header("content-security-policy").find("default-src 'self'"),
            std::string::npos);

  // Also when the size is not announced.
  std::string chunked =
      "POST /api/group HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
      "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
  // 256 KiB is 40000 in hexadecimal, the size each chunk header states. Four chunks would only
  // reach the limit of 1,048,576 bytes; the fifth brings the body to 1,310,720.
  const std::string chunk(256 * 1024, ' ');
  for (int i = 0; i < 5; ++i) chunked += "40000\r\n" + chunk + "\r\n";
  // The empty chunk completes the body, so the refusal is for its size and not for a request that
  // broke off.
  chunked += "0\r\n\r\n";
  EXPECT_EQ(SendRaw(port(), chunked).status, 413);
}

TEST_F(ServeApiTest, RequestsThatAreNoGroupingRequestAreRefused) {
  const std::string request = "{\"Group\":\"EM\",\"Spell\":{}}";
  struct Case {
    const char* what;
    // The requests are sent while the array is being filled, so all the responses are in before
    // the first one is checked.
    HttpResponse response;
    int status;
    const char* allow;  // the methods a 405 names
  } cases[] = {
      {"form post", Post(port(), "/api/group", request, "application/x-www-form-urlencoded"), 415,
       ""},
      {"text", Post(port(), "/api/group", request, "text/plain"), 415, ""},
      {"JSON only as a prefix", Post(port(), "/api/group", request, "application/jsonx"), 415, ""},
      {"NUL inside", Post(port(), "/api/group", request + std::string(1, '\0') + "x"), 400, ""},
      {"GET group", Get(port(), "/api/group"), 405, "POST"},
      {"POST schema", Post(port(), "/api/schema", request), 405, "GET, HEAD"},
      {"POST page", Post(port(), "/", request), 405, "GET, HEAD"},
      {"PUT group",
       SendRaw(port(),
               "PUT /api/group HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
               "Content-Length: 0\r\n\r\n"),
       405, "POST"},
      {"POST elsewhere", Post(port(), "/api/nothing", request), 404, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.response.status, c.status) << c.what;
    // Cases other than 405 expect an empty value here, as no methods are to be named.
    EXPECT_EQ(c.response.header("allow"), c.allow) << c.what;
    // The body must not start like a grouping result, which would mean the request had been passed
    // on in spite of its status.
    EXPECT_NE(c.response.body.find("{\"Success\""), 0u) << c.what;
  }
  // Media types are matched without regard to case, parameters allowed.
  for (const char* type :
       {"application/json; charset=utf-8", "Application/JSON", "application/json ;charset=UTF-8"}) {
    EXPECT_EQ(Post(port(), "/api/group", request, type).status, 200) << type;
  }
}

TEST_F(ServeApiTest, PageFilesAreTheOnesBuiltIn) {
  struct Case {
    const char* path;
    const char* file;
    const char* type;
  } cases[] = {
      {"/", "index.html", "text/html; charset=utf-8"},
      {"/index.html", "index.html", "text/html; charset=utf-8"},
      {"/app.js", "app.js", "text/javascript; charset=utf-8"},
      {"/fields.js", "fields.js", "text/javascript; charset=utf-8"},
      {"/style.css", "style.css", "text/css; charset=utf-8"},
      {"/favicon.svg", "favicon.svg", "image/svg+xml"},
      {"/app.js?v=2", "app.js", "text/javascript; charset=utf-8"},
  };
  for (const Case& c : cases) {
    const HttpResponse response = Get(port(), c.path);
    EXPECT_EQ(response.status, 200) << c.path;
    EXPECT_EQ(response.header("content-type"), c.type) << c.path;
    // The built-in copies must equal the files under web byte for byte, so a page file edited
    // without building the command again fails here. The query in /app.js?v=2 does not affect
    // which file is served.
    EXPECT_EQ(response.body, ReadFile(fs::path(TALVIK_SOURCE_DIR) / "web" / c.file)) << c.path;
    EXPECT_EQ(response.header("content-security-policy").rfind("default-src 'self';", 0), 0u);
    EXPECT_EQ(response.header("x-content-type-options"), "nosniff");
  }
}

TEST_F(ServeApiTest, NoPathReachesTheFileSystem) {
  // Plain and percent-encoded parent steps, doubled slashes, an encoded NUL, and files that do
  // exist in the source tree but are not served under these paths.
  const char* paths[] = {
      "/nothing",
      "/web/index.html",
      "/index.html/",
      "/../CMakeLists.txt",
      "/../../../../etc/passwd",
      "/%2e%2e/%2e%2e/%2e%2e/etc/passwd",
      "/..%2f..%2f..%2fetc%2fpasswd",
      "//etc/passwd",
      "/%2Fetc%2Fpasswd",
      "/app.js%00.html",
      "/./app.js/../../CMakeLists.txt",
      "/api/schema/../../CMakeLists.txt",
      "/tables/demo/Code.csv.enc",
  };
  for (const char* path : paths) {
    const HttpResponse response = Get(port(), path);
    // Either status will do: a path may be refused as malformed or simply not be found.
    EXPECT_TRUE(response.status == 404 || response.status == 400)
        << path << " answered " << response.status;
    // These words occur in /etc/passwd and in CMakeLists.txt, so file contents would be noticed
    // whatever the status says.
    EXPECT_EQ(response.body.find("root:"), std::string::npos) << path;
    EXPECT_EQ(response.body.find("cmake_minimum_required"), std::string::npos) << path;
    EXPECT_EQ(response.header("content-type"), "text/plain; charset=utf-8") << path;
  }
}

}  // namespace
}  // namespace talvik
