// talvik serve as a process: how it starts, refuses to start and stops.
#include <gtest/gtest.h>

#include <string>

#include "support/serve_test_support.h"

namespace talvik {
namespace {

using serve_test::Get;
using serve_test::ServeProcess;

TEST(ServeProcessTest, StopsCleanlyOnEitherSignal) {
  // Each signal needs a server of its own, since stop() ends the process.
  for (const int signal : {SIGTERM, SIGINT}) {
    ServeProcess server;
    ASSERT_GT(server.port(), 0) << server.errors();
    EXPECT_EQ(Get(server.port(), "/").status, 200);
    EXPECT_EQ(server.stop(signal), 0) << "signal " << signal << ": " << server.errors();
    EXPECT_NE(server.errors().find("stopped"), std::string::npos) << server.errors();
    // Get gives status 0 when no HTTP answer comes back, so this shows that nothing serves the
    // port after the exit.
    EXPECT_EQ(Get(server.port(), "/").status, 0) << "still answering after signal " << signal;
  }
}

// A signal while a connection is open and idle does not wait for it.
TEST(ServeProcessTest, StopsWithAnIdleConnectionOpen) {
  ServeProcess server;
  ASSERT_GT(server.port(), 0) << server.errors();
  // A raw socket is used because the connection must stay open without a request ever being sent
  // on it.
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(server.port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(server.stop(SIGTERM), 0) << server.errors();
  // Closed only after stop() has returned; closing it earlier would leave the server no idle
  // connection to stop with.
  close(socket);
}

TEST(ServeProcessTest, PortInUseIsReported) {
  ServeProcess first;
  ASSERT_GT(first.port(), 0) << first.errors();
  // `first` stays in scope and holds its port while `second` tries to bind the same one.
  ServeProcess second({"--port", std::to_string(first.port())});
  EXPECT_EQ(second.waitForExit(), 4);
  EXPECT_NE(second.errors().find("cannot listen on 127.0.0.1 port " + std::to_string(first.port())),
            std::string::npos)
      << second.errors();
}

TEST(ServeProcessTest, TablesThatDoNotPrepareAreReported) {
  ServeProcess server({"--tables", "/nonexistent"});
  // Status 3 marks tables that fail to load, apart from the 4 of a port that cannot be listened
  // on.
  EXPECT_EQ(server.waitForExit(), 3);
  EXPECT_NE(server.errors().find("cannot open /nonexistent/"), std::string::npos)
      << server.errors();
}

// Any loopback address will do; the URL names the one asked for.
TEST(ServeProcessTest, ListensOnTheAddressAskedFor) {
  ServeProcess server({"--host", "127.0.0.2"});
  ASSERT_GT(server.port(), 0) << server.errors();
  EXPECT_EQ(server.url(), "http://127.0.0.2:" + std::to_string(server.port()) + "/");
  EXPECT_EQ(Get(server.port(), "/").status, 0) << "answered on 127.0.0.1";
  EXPECT_EQ(server.stop(SIGTERM), 0) << server.errors();
}

}  // namespace
}  // namespace talvik
