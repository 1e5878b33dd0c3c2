// talvik serve speaks HTTP as browsers and tools expect, and answers only for
// its own names: a page on another site that rebinds its name to loopback gets
// nothing, pipelined requests get one answer each, a refused request leaves
// nothing behind on its connection, and a request that a proxy in front would
// read otherwise than the server is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/serve_test_support.h"

namespace talvik {
namespace {

using serve_test::Exchange;
using serve_test::HttpResponse;
using serve_test::ParseResponses;
using serve_test::SendRaw;
using serve_test::ServeProcess;
using namespace std::string_literals;

const char kRequest[] = R"({"Group":"EM","Spell":{"Id":"1"}})";

std::string GroupRequest(const std::string& host, const std::string& connection = "close") {
  return "POST /api/group HTTP/1.1\r\nHost: " + host + "\r\nConnection: " + connection +
         "\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(sizeof kRequest - 1) + "\r\n\r\n" + kRequest;
}

TEST(ServeMannersTest, OnlyRequestsForTheServersOwnNamesAreAnswered) {
  ServeProcess server({"--allow-host", "grouper.test", "--allow-host", "Coding.Example"});
  ASSERT_GT(server.port(), 0) << server.errors();
  const std::string port = std::to_string(server.port());
  struct Case {
    std::string host;
    int status;
  } cases[] = {
      {"127.0.0.1:" + port, 200},
      {"127.0.0.1", 200},
      {"127.1.2.3:" + port, 200},
      {"localhost:" + port, 200},
      {"LocalHost.", 200},
      {"[::1]:" + port, 200},
      {"grouper.test:" + port, 200},
      {"coding.example", 200},
      {"attacker.example:" + port, 421},
      {"127.0.0.1.attacker.example", 421},
      {"localhost.attacker.example", 421},
      {"grouper.test.attacker.example", 421},
      {"[::2]:" + port, 421},
      {"", 400},
  };
  for (const Case& c : cases) {
    const HttpResponse response = SendRaw(server.port(), GroupRequest(c.host));
    EXPECT_EQ(response.status, c.status) << "Host: " << c.host;
    EXPECT_EQ(response.body.find("\"Success\""), c.status == 200 ? 1u : std::string::npos)
        << "Host: " << c.host;
  }
  // No Host at all, and the schema asked for under a foreign name.
  EXPECT_EQ(SendRaw(server.port(), "GET / HTTP/1.1\r\nConnection: close\r\n\r\n").status, 400);
  EXPECT_EQ(
      SendRaw(server.port(),
              "GET /api/schema HTTP/1.1\r\nHost: attacker.example\r\nConnection: close\r\n\r\n")
          .status,
      421);
}

TEST(ServeMannersTest, PipelinedRequestsGetOneAnswerEach) {
  ServeProcess server;
  ASSERT_GT(server.port(), 0) << server.errors();
  const std::string get = "GET /app.js HTTP/1.1\r\nHost: localhost\r\n\r\n";
  std::vector<HttpResponse> answers = ParseResponses(
      Exchange(server.port(), get + GroupRequest("localhost", "keep-alive") +
                                  "GET /api/schema HTTP/1.1\r\nHost: localhost\r\n\r\n" +
                                  GroupRequest("localhost", "close")));
  ASSERT_EQ(answers.size(), 4u);
  for (const HttpResponse& answer : answers) EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answers[0].header("content-type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(answers[1].body.rfind("{\"Success\"", 0), 0u) << answers[1].body;
  EXPECT_EQ(answers[2].body.rfind("{\"SchemaHeader\"", 0), 0u) << answers[2].body.substr(0, 40);
  EXPECT_EQ(answers[3].body, answers[1].body);
  EXPECT_EQ(answers[3].header("connection"), "close");

  // A connection is answered a hundred times; the hundredth answer says so.
  std::string many;
  for (int i = 0; i < 101; ++i) many += get;
  answers = ParseResponses(Exchange(server.port(), many));
  ASSERT_EQ(answers.size(), 100u);
  EXPECT_EQ(answers[98].header("connection"), "");
  EXPECT_EQ(answers[99].header("connection"), "close");

  // A request refused before its body is read ends the connection, saying so,
  // rather than taking the body for a request of its own.
  const std::string smuggled = "GET /api/schema HTTP/1.1\r\nHost: localhost\r\n\r\n";
  answers = ParseResponses(
      Exchange(server.port(), "POST /app.js HTTP/1.1\r\nHost: localhost\r\nContent-Length: " +
                                  std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled + get));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, 405);
  EXPECT_EQ(answers[0].header("allow"), "GET, HEAD");
  EXPECT_EQ(answers[0].header("connection"), "close");
}

// A grouping request with the fields given (Host and framing included), then
// a request that must not be answered if the first one is refused.
std::string WithFields(const std::string& fields, const std::string& body = kRequest) {
  return "POST /api/group HTTP/1.1\r\n" + fields +
         "Content-Type: application/json\r\nConnection: close\r\n\r\n" + body +
         "GET /app.js HTTP/1.1\r\nHost: localhost\r\n\r\n";
}

TEST(ServeMannersTest, HeadsAProxyWouldReadOtherwiseAreRefused) {
  static_assert(sizeof kRequest - 1 == 33, "the lengths written out below");
  ServeProcess server;
  ASSERT_GT(server.port(), 0) << server.errors();
  const std::string length = "Content-Length: " + std::to_string(sizeof kRequest - 1) + "\r\n";
  const std::string host = "Host: 127.0.0.1\r\n";
  const std::string chunked = "Transfer-Encoding: chunked\r\n";
  struct Case {
    std::string what;
    std::string fields;
    int status;
  } cases[] = {
      {"plain", host + length, 200},
      {"names in lower case, no space, a tab", "host:127.0.0.1:80\r\ncontent-length:\t33 \r\n",
       200},
      {"UTF-8 in a value, v6 Host", "Host: [::1]\r\n" + length + "X-Coder: Jos\xc3\xa9\r\n", 200},
      {"two lengths", host + length + "Content-Length: 5\r\n", 400},
      {"the same length twice", host + length + length, 400},
      {"hexadecimal length", host + "Content-Length: 0x58\r\n", 400},
      {"signed length", host + "Content-Length: +33\r\n", 400},
      {"length list", host + "Content-Length: 33, 33\r\n", 400},
      {"folded line", host + length + "X-Note: a\r\n folded\r\n", 400},
      {"folded with a tab", host + length + "X-Note: a\r\n\tContent-Length: 5\r\n", 400},
      {"no colon", host + length + "X-Note\r\n", 400},
      {"space before the colon", host + "Content-Length : 33\r\n", 400},
      {"bare LF", host + length + "Transfer-Encoding: chunked\nX-Note: a\r\n", 400},
      {"bare CR", host + length + "X-Note: a\rContent-Length: 5\r\n", 400},
      {"control character", host + length + "X-Note: a\x01z\r\n", 400},
      {"length and chunked", host + length + chunked, 400},
      {"a coding other than chunked", host + length + "Transfer-Encoding: gzip\r\n", 400},
      {"two Hosts", host + "Host: attacker.example\r\n" + length, 400},
      {"Host with NUL", "Host: 127.0.0.1\0.attacker.example\r\n"s + length, 400},
      {"Host with %00", "Host: 127.0.0.1%00.attacker.example\r\n" + length, 400},
      {"Host with a word for a port", "Host: 127.0.0.1:http\r\n" + length, 400},
      {"Host with a port too large", "Host: localhost:65536\r\n" + length, 400},
      {"Host with more after the address", "Host: [::1]x\r\n" + length, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<HttpResponse> answers =
        ParseResponses(Exchange(server.port(), WithFields(c.fields)));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, c.status) << answers[0].body;
    EXPECT_EQ(answers[0].body.find("\"Success\""), c.status == 200 ? 1u : std::string::npos);
    if (c.status == 400) {
      EXPECT_EQ(answers[0].body.rfind("The request's header ", 0), 0u) << answers[0].body;
      EXPECT_EQ(answers[0].header("connection"), "close");
    }
  }
  // A chunked body on its own is sound.
  const std::string body = kRequest;
  const std::string chunks = "21\r\n" + body + "\r\n0\r\n\r\n";
  EXPECT_EQ(ParseResponses(Exchange(server.port(), WithFields(host + chunked, chunks)))[0].status,
            200);

  // Heads beyond 64 KiB are not read on: the library kept every field.
  std::string fields = host + length;
  while (fields.size() < 60000) fields += "X-Filler: " + std::string(40, 'x') + "\r\n";
  EXPECT_EQ(SendRaw(server.port(), WithFields(fields)).status, 200);
  while (fields.size() < 70000) fields += "X-Filler: " + std::string(40, 'x') + "\r\n";
  EXPECT_EQ(SendRaw(server.port(), WithFields(fields)).status, 400);
}

}  // namespace
}  // namespace talvik
