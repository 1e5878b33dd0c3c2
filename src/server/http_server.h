// HttpServer: the HTTP library's server with a connection loop of talvik
// serve's own. The library bounds each read of a request in time but not the
// request as a whole, so a client sending one header line a second kept one of
// its few threads for as long as it liked, and a dozen of them stalled every
// other client; it also dropped what it had read ahead of a request, so
// pipelined requests went unanswered. Here every connection has a thread of
// its own (up to ServerLimits::connections) and a ConnectionStream: a request
// must arrive whole within the request deadline, a connection idle for the
// idle timeout is closed, and pipelined requests are answered in turn.
#ifndef TALVIK_SERVER_HTTP_SERVER_H_
#define TALVIK_SERVER_HTTP_SERVER_H_

#include <httplib.h>

#include <string>

#include "server/server_limits.h"

namespace talvik::server {

class HttpServer final : public httplib::Server {
 public:
  // `limits` must outlive the server.
  explicit HttpServer(const ServerLimits& limits);

  // Binds to host and port (0: any free port) as the library does, with room
  // for ServerLimits::pendingConnections. Returns the port, or -1 when the
  // address cannot be bound.
  int bindTo(const std::string& host, int port);

 private:
  bool process_and_close_socket(socket_t socket) override;
  bool stopping() const { return svr_sock_ == INVALID_SOCKET; }

  const ServerLimits& limits_;
};

}  // namespace talvik::server

#endif  // TALVIK_SERVER_HTTP_SERVER_H_
