// ConnectionRefusals: turns away the connections talvik serve has no thread
// for (ConnectionPool::refusing()). Each is answered 503 with Retry-After and
// "Connection: close" at once, without reading its request, and is closed
// after ServerLimits::linger; the lingering is done for all of them on one
// thread of its own, so that refusing never waits on a client.
#ifndef TALVIK_SERVER_CONNECTION_REFUSALS_H_
#define TALVIK_SERVER_CONNECTION_REFUSALS_H_

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace talvik::server {

class ConnectionRefusals {
 public:
  // `connections`: how many the server serves at once, for the answer's text.
  ConnectionRefusals(size_t connections, std::chrono::milliseconds linger);
  // Closes the connections still lingering.
  ~ConnectionRefusals();
  ConnectionRefusals(const ConnectionRefusals&) = delete;
  ConnectionRefusals& operator=(const ConnectionRefusals&) = delete;

  // Answers the connection and takes it over; returns at once.
  void refuse(socket_t socket);

 private:
  using Clock = std::chrono::steady_clock;
  struct Lingering {
    socket_t socket;
    Clock::time_point until;
  };

  void linger();
  void wakeLingering();

  const std::string answer_;
  const std::chrono::milliseconds linger_;
  std::mutex mutex_;
  std::vector<Lingering> arrived_;  // not yet taken up by the lingering thread
  size_t lingering_ = 0;            // taken up and not yet closed
  bool stopping_ = false;
  int wake_[2] = {-1, -1};  // a pipe: a byte on it wakes the lingering thread
  std::thread thread_;
};

}  // namespace talvik::server

#endif  // TALVIK_SERVER_CONNECTION_REFUSALS_H_
