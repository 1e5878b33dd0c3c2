// talvik serve speaks HTTP as browsers and tools expect, and answers only for
// its own names: a page on another site that rebinds its name to loopback gets
// nothing, pipelined requests get one answer each, and a refused request
// leaves nothing behind on its connection.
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

}  // namespace
}  // namespace talvik
