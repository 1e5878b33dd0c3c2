#include "server/http_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <utility>

#include "server/connection_stream.h"
#include "server/request_head_fault.h"

namespace talvik::server {

namespace {

// The connection being answered on this thread. The library hands its
// pre-routing handler the parsed request only, not the head as received.
thread_local const ConnectionStream* tConnection = nullptr;

// After the last answer the connection is shut for writing and what the client
// still sends is read and dropped before it is closed (ServerLimits::linger).
void CloseAfterAnswer(socket_t socket, std::chrono::milliseconds linger) {
  shutdown(socket, SHUT_WR);
  const auto until = std::chrono::steady_clock::now() + linger;
  char dropped[16 * 1024];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd ready{socket, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    if (recv(socket, dropped, sizeof dropped, 0) <= 0) break;
  }
  close(socket);
}

}  // namespace

HttpServer::HttpServer(const ServerLimits& limits)
    : limits_(limits), refusals_(limits.connections, limits.linger) {
  new_task_queue = [this] {
    pool_ = new ConnectionPool(limits_.connections, limits_.connectionWait);
    return pool_;
  };
  // What the answers' Keep-Alive header says.
  set_keep_alive_timeout(
      std::chrono::duration_cast<std::chrono::seconds>(limits.idleTimeout).count());
  set_keep_alive_max_count(limits.requestsPerConnection);
  setAdmission(nullptr);
}

int HttpServer::bindTo(const std::string& host, int port) {
  const int bound = port == 0 ? bind_to_any_port(host) : bind_to_port(host, port) ? port : -1;
  // Listening again on a listening socket only changes the size of its queue.
  if (bound >= 0) ::listen(svr_sock_, limits_.pendingConnections);
  return bound;
}

void HttpServer::setAdmission(HandlerWithResponse admit) {
  set_pre_routing_handler(
      [admit = std::move(admit)](const httplib::Request& request, httplib::Response& response) {
        const std::string fault = tConnection ? RequestHeadFault(tConnection->requestHead()) : "";
        if (!fault.empty()) {
          response.status = 400;
          response.set_content("The request's header " + fault + "\n", "text/plain; charset=utf-8");
          response.set_header("Connection", "close");
          return HandlerResponse::Handled;
        }
        return admit ? admit(request, response) : HandlerResponse::Unhandled;
      });
}

bool HttpServer::process_and_close_socket(socket_t socket) {
  if (ConnectionPool::refusing()) {
    refusals_.refuse(socket);
    return true;
  }
  ConnectionStream stream(socket, limits_.writeTimeout, limits_.maxRequestHeadBytes);
  tConnection = &stream;
  // While connections wait for a thread, one idle between requests gives its
  // own up.
  const auto giveUp = [this] { return stopping() || pool_->crowded(); };
  bool idle = false;
  for (size_t left = limits_.requestsPerConnection; left > 0; --left) {
    idle = !stream.awaitRequest(limits_.idleTimeout, giveUp);
    if (idle) break;
    stream.beginRequest(ConnectionStream::Clock::now() + limits_.requestDeadline);
    bool closedByClient = false;
    // The library says "Connection: close" in the answer when told this is the
    // last one, and reports whether the client asked to close.
    const bool last = left == 1 || stopping();
    const bool answered = process_request(stream, last, closedByClient, nullptr);
    // A request the library could not read leaves the connection at no known
    // place: what follows is not taken for a request.
    const bool unread = stream.answerStatus() == 400 || stream.answerStatus() == 414;
    if (!answered || closedByClient || stream.answerClosed() || unread) break;
  }
  tConnection = nullptr;
  // Idle, the connection has nothing unread and its last answer went out
  // before the wait: closing it at once loses nothing and frees the thread
  // for a connection that waits.
  if (idle) {
    close(socket);
  } else {
    CloseAfterAnswer(socket, limits_.linger);
  }
  return true;
}

}  // namespace talvik::server
