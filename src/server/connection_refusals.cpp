#include "server/connection_refusals.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace talvik::server {

namespace {

// Beyond this many connections lingering at once a refused one is closed
// without lingering, so that a flood of connections cannot take every file
// descriptor.
constexpr size_t kMostLingering = 1024;

std::string RefusalAnswer(size_t connections) {
  const std::string text = "This server is answering as many connections as it takes (" +
                           std::to_string(connections) + "): try again in a moment\n";
  return "HTTP/1.1 503 Service Unavailable\r\n"
         "Content-Type: text/plain; charset=utf-8\r\n"
         "Content-Length: " +
         std::to_string(text.size()) +
         "\r\n"
         "Retry-After: 1\r\n"
         "Connection: close\r\n"
         "X-Content-Type-Options: nosniff\r\n"
         "\r\n" +
         text;
}

// Reads and drops what the client sent; false once it has closed its side or
// the connection failed.
bool DropWhatArrived(socket_t socket) {
  char dropped[16 * 1024];
  for (;;) {
    const ssize_t count = recv(socket, dropped, sizeof dropped, MSG_DONTWAIT);
    if (count > 0) continue;
    return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
  }
}

}  // namespace

ConnectionRefusals::ConnectionRefusals(size_t connections, std::chrono::milliseconds linger)
    : answer_(RefusalAnswer(connections)), linger_(linger) {
  // Without a pipe refused connections are closed without lingering.
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) == 0) thread_ = std::thread([this] { this->linger(); });
}

ConnectionRefusals::~ConnectionRefusals() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  if (!thread_.joinable()) return;
  wakeLingering();
  thread_.join();
  for (const Lingering& each : arrived_) close(each.socket);  // if the thread failed
  close(wake_[0]);
  close(wake_[1]);
}

void ConnectionRefusals::wakeLingering() {
  const char wake = 0;
  if (write(wake_[1], &wake, 1) < 0) {
    // The pipe is full: the thread has a wake-up waiting already.
  }
}

void ConnectionRefusals::refuse(socket_t socket) {
  // A fresh connection's send buffer holds the answer whole.
  send(socket, answer_.data(), answer_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  shutdown(socket, SHUT_WR);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopping_ && thread_.joinable() && arrived_.size() + lingering_ < kMostLingering) {
      arrived_.push_back({socket, Clock::now() + linger_});
      socket = INVALID_SOCKET;
    }
  }
  if (socket != INVALID_SOCKET) {
    DropWhatArrived(socket);
    close(socket);
    return;
  }
  wakeLingering();
}

void ConnectionRefusals::linger() {
  std::vector<Lingering> lingering;
  std::vector<pollfd> ready;
  for (;;) {
    ready.assign(1, pollfd{wake_[0], POLLIN, 0});
    Clock::time_point soonest = Clock::time_point::max();
    for (const Lingering& each : lingering) {
      ready.push_back({each.socket, POLLIN, 0});
      soonest = std::min(soonest, each.until);
    }
    int timeoutMs = -1;
    if (!lingering.empty()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(soonest - Clock::now());
      timeoutMs = static_cast<int>(std::max<long long>(left.count(), 0));
    }
    if (poll(ready.data(), ready.size(), timeoutMs) < 0 && errno != EINTR) {
      for (const Lingering& each : lingering) close(each.socket);
      return;
    }

    const Clock::time_point now = Clock::now();
    size_t kept = 0;
    for (size_t i = 0; i < lingering.size(); ++i) {
      const bool open = (ready[i + 1].revents == 0 || DropWhatArrived(lingering[i].socket)) &&
                        now < lingering[i].until;
      if (open) {
        lingering[kept++] = lingering[i];
      } else {
        close(lingering[i].socket);
      }
    }
    lingering.resize(kept);

    char drained[64];
    while (ready[0].revents != 0 && read(wake_[0], drained, sizeof drained) > 0) {
    }
    std::lock_guard<std::mutex> lock(mutex_);
    lingering.insert(lingering.end(), arrived_.begin(), arrived_.end());
    arrived_.clear();
    lingering_ = lingering.size();
    if (stopping_) {
      for (const Lingering& each : lingering) close(each.socket);
      lingering_ = 0;
      return;
    }
  }
}

}  // namespace talvik::server
