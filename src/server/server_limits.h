// ServerLimits: what one client may cost talvik serve, in one place. Every
// request goes through the same limits whatever its route, so that a careless
// or hostile client can neither take the memory nor hold up the others.
#ifndef TALVIK_SERVER_SERVER_LIMITS_H_
#define TALVIK_SERVER_SERVER_LIMITS_H_

#include <chrono>
#include <cstddef>

namespace talvik::server {

struct ServerLimits {
  // Request bodies beyond this size are refused with 413.
  size_t maxRequestBytes = 1 << 20;
  // How much of a body beyond the limit is read (and dropped) before the
  // connection is given up, so that the client gets to read the refusal.
  size_t drainedBytes = 8 << 20;
  // Spells with more episodes are refused with 413 before the plug-in is
  // called (talvik serve sets it from the schema or --max-episodes).
  size_t maxEpisodes = 0;
  // Responses beyond this size are not sent; the request is refused with 413.
  size_t maxResponseBytes = 8 << 20;
  // A request's header and body must have arrived this long after its first
  // byte, or the connection is closed.
  std::chrono::milliseconds requestDeadline{10000};
  // A connection on which no request begins for this long is closed.
  std::chrono::milliseconds idleTimeout{5000};
  // Requests answered on one connection; the last answer closes it.
  size_t requestsPerConnection = 100;
  // A client that takes in nothing of its answer for this long is given up.
  std::chrono::milliseconds writeTimeout{10000};
  // A request's line and header fields together; a longer head is refused
  // with 400 before more of it is kept.
  size_t maxRequestHeadBytes = 64 << 10;
  // Connections served at the same time. Each has a thread, so a slow client
  // holds up no one but itself.
  size_t connections = 64;
  // A connection that finds every thread taken waits this long for one, while
  // connections idle between requests give theirs up; then it is answered 503
  // with Retry-After. Waiting longer behind clients that hold their threads
  // until the request deadline would stall every further client.
  std::chrono::milliseconds connectionWait{500};
  // After the last answer a connection is shut for writing and what the client
  // still sends is read and dropped for this long before it is closed:
  // closing with unread bytes would reset the connection, and the client could
  // lose the answer it has not read yet.
  std::chrono::milliseconds linger{500};
  // Connections the system holds for the server before it takes them up. The
  // library asks for five, which a team connecting at once overflowed: their
  // connections were delayed or reset.
  int pendingConnections = 256;
};

}  // namespace talvik::server

#endif  // TALVIK_SERVER_SERVER_LIMITS_H_
