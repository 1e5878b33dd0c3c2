#include "server/http_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "server/connection_stream.h"

namespace talvik::server {

namespace {

// After the last answer the connection is shut for writing and what the client
// still sends is read and dropped, for a short while, before it is closed:
// closing with unread bytes would reset the connection, and the client could
// lose the answer it has not read yet.
constexpr std::chrono::milliseconds kLinger{500};

void CloseAfterAnswer(socket_t socket) {
  shutdown(socket, SHUT_WR);
  const auto until = std::chrono::steady_clock::now() + kLinger;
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

HttpServer::HttpServer(const ServerLimits& limits) : limits_(limits) {
  const size_t connections = limits.connections;
  new_task_queue = [connections] { return new httplib::ThreadPool(connections); };
  // What the answers' Keep-Alive header says.
  set_keep_alive_timeout(
      std::chrono::duration_cast<std::chrono::seconds>(limits.idleTimeout).count());
  set_keep_alive_max_count(limits.requestsPerConnection);
}

int HttpServer::bindTo(const std::string& host, int port) {
  const int bound = port == 0 ? bind_to_any_port(host) : bind_to_port(host, port) ? port : -1;
  // Listening again on a listening socket only changes the size of its queue.
  if (bound >= 0) ::listen(svr_sock_, limits_.pendingConnections);
  return bound;
}

bool HttpServer::process_and_close_socket(socket_t socket) {
  ConnectionStream stream(socket, limits_.writeTimeout);
  const auto stopping = [this] { return this->stopping(); };
  for (size_t left = limits_.requestsPerConnection;
       left > 0 && stream.awaitRequest(limits_.idleTimeout, stopping); --left) {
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
  CloseAfterAnswer(socket);
  return true;
}

}  // namespace talvik::server
