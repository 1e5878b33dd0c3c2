/*
 * Feeds the HTTP library from one socket through a read-ahead buffer and watches the bytes that
 * pass either way. For each request the caller waits in awaitRequest(), then calls beginRequest()
 * to set the deadline and clear what was noted of the last one, before the library reads and
 * writes. read() refills the buffer through fill() and copies the head aside in keepHead();
 * write() shows its bytes to noteAnswer() first. Nothing here locks, so one thread at a time may
 * use a stream.
 */
#include "server/connection_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace talvik::server {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kGiveUpCheckInterval{100};
// An answer's head is small; a longer one is not looked into.
constexpr size_t kMaxHeadBytes = 64 * 1024;

// Clamped at 0 because poll() takes a negative timeout as no timeout: a deadline 5 s past would
// give -5000 and wait for ever. The upper bound, 2^30 ms or about 12 days, keeps the cast within
// int.
int RemainingMs(ConnectionStream::Clock::time_point until) {
  const auto left =
      std::chrono::duration_cast<milliseconds>(until - ConnectionStream::Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

bool Poll(socket_t socket, short events, int timeoutMs) {
  pollfd ready{socket, events, 0};
  int result;
  do {
    result = poll(&ready, 1, timeoutMs);
  } while (result < 0 && errno == EINTR);
  // poll() reports errors and hang-ups unasked, so true can also mean a broken connection; the
  // recv() or send() that follows finds out.
  return result > 0;
}

void Address(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  // For any other address family ip becomes empty and port keeps the caller's value.
  ip = text;
}

}  // namespace

ConnectionStream::ConnectionStream(socket_t socket, milliseconds writeTimeout,
                                   size_t maxRequestHeadBytes)
    : socket_(socket),
      writeTimeout_(writeTimeout),
      maxRequestHeadBytes_(maxRequestHeadBytes),
      deadline_(Clock::now()) {}

bool ConnectionStream::awaitRequest(milliseconds idle, const std::function<bool()>& giveUp) {
  if (begin_ < end_) return true;  // pipelined: the next request has begun
  const auto until = Clock::now() + idle;
  for (;;) {
    // With idle at 250 ms the waits are about 100, 100 and 50 ms, giveUp() being asked after each;
    // a last look with left at 0 then ends it.
    const int left = RemainingMs(until);
    if (Poll(socket_, POLLIN, std::min<int>(left, kGiveUpCheckInterval.count()))) return fill();
    if (left == 0 || giveUp()) return false;
  }
}

void ConnectionStream::beginRequest(Clock::time_point deadline) {
  // begin_ and end_ stay as they are: the buffer may already hold the start of this request.
  deadline_ = deadline;
  head_.clear();
  headLineStart_ = 0;
  headRead_ = false;
  answerHead_.clear();
  headWritten_ = false;
  answerClosed_ = false;
  answerStatus_ = 0;
}

bool ConnectionStream::waitReadable(Clock::time_point until) const {
  return Poll(socket_, POLLIN, RemainingMs(until));
}

bool ConnectionStream::fill() {
  ssize_t count;
  do {
    // Overwrites the buffer from its start, so callers come here only once begin_ has reached
    // end_.
    count = recv(socket_, buffer_.data(), buffer_.size(), 0);
  } while (count < 0 && errno == EINTR);
  begin_ = 0;
  end_ = count > 0 ? static_cast<size_t>(count) : 0;
  return count > 0;
}

bool ConnectionStream::is_readable() const { return begin_ < end_ || waitReadable(deadline_); }

bool ConnectionStream::is_writable() const {
  return Poll(socket_, POLLOUT, static_cast<int>(writeTimeout_.count()));
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
  if (begin_ == end_ && (!waitReadable(deadline_) || !fill())) return -1;
  const size_t count = keepHead(buffer_.data() + begin_, std::min(size, end_ - begin_));
  if (count == 0) return -1;
  std::memcpy(ptr, buffer_.data() + begin_, count);
  begin_ += count;
  return static_cast<ssize_t>(count);
}

// The library ends a head at the first line after the request line that is
// only CR LF, and reads it a byte at a time, so nothing of the body is read
// with it.
size_t ConnectionStream::keepHead(const char* data, size_t size) {
  if (headRead_) return size;
  for (size_t i = 0; i < size; ++i) {
    // With a limit of 10 and 8 bytes kept, a read of 4 is given 2; the next is given 0, which
    // read() turns into -1.
    if (head_.size() == maxRequestHeadBytes_) return i;
    head_ += data[i];
    if (data[i] != '\n') continue;
    // "GET / HTTP/1.1" with its CR LF takes 16 bytes, so headLineStart_ is 16; a CR LF next makes
    // the size 18, and the 2 bytes from 16 on end the head.
    if (headLineStart_ > 0 && head_.size() - headLineStart_ == 2 && head_[headLineStart_] == '\r') {
      headRead_ = true;
      return i + 1;
    }
    headLineStart_ = head_.size();
  }
  return size;
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  noteAnswer(ptr, size);
  for (size_t sent = 0; sent < size;) {
    // A full send buffer gives EAGAIN rather than blocking, and is_writable() then waits. That
    // wait starts afresh each time, so a slow client that keeps taking bytes is not cut off.
    // Without MSG_NOSIGNAL a closed connection would raise SIGPIPE.
    const ssize_t count = send(socket_, ptr + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count > 0) {
      sent += static_cast<size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && is_writable()) {
      continue;
    } else {
      return -1;
    }
  }
  return static_cast<ssize_t>(size);
}

// The library writes an answer's head before its body; the head ends at the
// first empty line. An interim answer ("100 Continue") comes before the real one.
void ConnectionStream::noteAnswer(const char* data, size_t size) {
  if (headWritten_) return;
  answerHead_.append(data, std::min(size, kMaxHeadBytes));
  const size_t end = answerHead_.find("\r\n\r\n");
  if (end == std::string::npos && answerHead_.size() < kMaxHeadBytes) return;
  std::string head = answerHead_.substr(0, end);
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const int status = head.rfind("http/1.1 ", 0) == 0 ? std::atoi(head.c_str() + 9) : 0;
  if (status >= 100 && status < 200) {
    // headWritten_ stays false, so the next write is searched for the real answer's head.
    answerHead_.erase(0, end + 4);
    return;
  }
  headWritten_ = true;
  answerStatus_ = status;
  // The CR LF in the pattern ties it to the start of a line, so "x-connection: close" does not
  // match.
  answerClosed_ = head.find("\r\nconnection: close") != std::string::npos;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    Address(address, ip, port);
  }
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    Address(address, ip, port);
  }
}

}  // namespace talvik::server
