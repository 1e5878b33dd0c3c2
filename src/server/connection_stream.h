// ConnectionStream: one client connection of talvik serve as the HTTP library
// reads and writes it. It lives as long as the connection, so bytes read ahead
// of the request being answered (the start of a pipelined next request) are
// kept for the next one rather than dropped. Reading stops at the deadline of
// the request being read, however slowly its bytes come; writing gives up on a
// client that takes in nothing for the write timeout. It keeps the request's
// head as received, for the checks the library does not make, and ends the
// read of a head longer than its limit. It also notes whether the answer it
// wrote said "Connection: close", which ends the connection.
#ifndef TALVIK_SERVER_CONNECTION_STREAM_H_
#define TALVIK_SERVER_CONNECTION_STREAM_H_

#include <httplib.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace talvik::server {

class ConnectionStream final : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;

  ConnectionStream(socket_t socket, std::chrono::milliseconds writeTimeout,
                   size_t maxRequestHeadBytes);

  // Waits up to `idle` for the first byte of the next request, asking
  // `giveUp` every tenth of a second in which none came. False when none
  // came, the client closed the connection or `giveUp` said so.
  bool awaitRequest(std::chrono::milliseconds idle, const std::function<bool()>& giveUp);
  // Starts reading a request, which must have been read by `deadline`.
  void beginRequest(Clock::time_point deadline);
  // The current request's line and fields as received, up to and with the
  // empty line that ends them (once the library has read that far).
  std::string_view requestHead() const { return head_; }
  // Whether the answer to the current request said "Connection: close".
  bool answerClosed() const { return answerClosed_; }
  // The status of the answer to the current request; 0 before it is written.
  int answerStatus() const { return answerStatus_; }

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return socket_; }

 private:
  // Waits until the socket can be read, at most until `until`.
  bool waitReadable(Clock::time_point until) const;
  // Reads what the socket has into the empty buffer; false at the end of the
  // connection or on an error.
  bool fill();
  // Keeps what of `data` belongs to the request's head; returns how many of
  // its bytes the reader may have: up to the end of the head, none beyond
  // the limit of its length.
  size_t keepHead(const char* data, size_t size);
  void noteAnswer(const char* data, size_t size);

  const socket_t socket_;
  const std::chrono::milliseconds writeTimeout_;
  const size_t maxRequestHeadBytes_;
  Clock::time_point deadline_;
  std::array<char, 16 * 1024> buffer_;
  size_t begin_ = 0;  // the unread bytes are [begin_, end_)
  size_t end_ = 0;
  std::string head_;          // the request's head, while read
  size_t headLineStart_ = 0;  // where its last line begins in head_
  bool headRead_ = false;
  std::string answerHead_;  // the answer's status line and headers, while written
  bool headWritten_ = false;
  bool answerClosed_ = false;
  int answerStatus_ = 0;
};

}  // namespace talvik::server

#endif  // TALVIK_SERVER_CONNECTION_STREAM_H_
