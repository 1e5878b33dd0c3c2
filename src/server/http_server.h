// HttpServer: the HTTP library's server with a connection loop of talvik
// serve's own. The library bounds each read of a request in time but not the
// request as a whole, so a client sending one header line a second kept one of
// its few threads for as long as it liked, and a dozen of them stalled every
// other client; it also dropped what it had read ahead of a request, so
// pipelined requests went unanswered. Here every connection has a thread of
// its own (up to ServerLimits::connections, ConnectionPool; those beyond are
// turned away by ConnectionRefusals) and a ConnectionStream: a request must
// arrive whole within the request deadline, a connection idle for the idle
// timeout is closed, and pipelined requests are answered in turn. Every
// request's head passes RequestHeadFault before the admission check and any
// route.
#ifndef TALVIK_SERVER_HTTP_SERVER_H_
#define TALVIK_SERVER_HTTP_SERVER_H_

#include <httplib.h>

#include <string>

#include "server/connection_pool.h"
#include "server/connection_refusals.h"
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
  // The first handler of every request whose head is sound, in place of the
  // library's pre-routing handler: a faulty head is answered 400, closing
  // the connection, before `admit` is asked.
  void setAdmission(HandlerWithResponse admit);

 private:
  bool process_and_close_socket(socket_t socket) override;
  bool stopping() const { return svr_sock_ == INVALID_SOCKET; }

  const ServerLimits& limits_;
  ConnectionPool* pool_ = nullptr;  // the library's, while it serves
  ConnectionRefusals refusals_;
};

}  // namespace talvik::server

#endif  // TALVIK_SERVER_HTTP_SERVER_H_
