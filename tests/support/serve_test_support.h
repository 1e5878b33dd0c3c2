// For the tests and the soak of talvik serve: the built command started as a
// server on a loopback port, and a plain HTTP/1.1 client that sends exactly the
// bytes it is given (paths such as "/../x" are not tidied up on the way).
#ifndef TALVIK_TESTS_SUPPORT_SERVE_TEST_SUPPORT_H_
#define TALVIK_TESTS_SUPPORT_SERVE_TEST_SUPPORT_H_

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace talvik::serve_test {

struct HttpResponse {
  int status = 0;                              // 0: no answer
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  std::string header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

// A connection to the server on loopback; -1 when there is none.
inline int Connect(int port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(socket);
    return -1;
  }
  return socket;
}

inline bool SendAll(int socket, const std::string& bytes) {
  for (size_t sent = 0; sent < bytes.size();) {
    const ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Sends `raw` on a connection of its own and returns all that comes back
// until the server closes the connection (or ten seconds pass in silence).
inline std::string Exchange(int port, const std::string& raw) {
  const int socket = Connect(port);
  if (socket < 0) return {};
  SendAll(socket, raw);
  std::string received;
  char chunk[65536];
  for (;;) {
    pollfd ready{socket, POLLIN, 0};
    if (poll(&ready, 1, 10000) <= 0) break;
    const ssize_t n = recv(socket, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    received.append(chunk, static_cast<size_t>(n));
  }
  close(socket);
  return received;
}

// The answers in `received`, one after another, each as long as its
// Content-Length says (answers of this server always say).
inline std::vector<HttpResponse> ParseResponses(const std::string& received) {
  std::vector<HttpResponse> responses;
  size_t start = 0;
  while (start < received.size()) {
    const size_t end = received.find("\r\n\r\n", start);
    if (end == std::string::npos || received.compare(start, 9, "HTTP/1.1 ") != 0) break;
    HttpResponse& response = responses.emplace_back();
    response.status = std::atoi(received.c_str() + start + 9);
    size_t line = received.find("\r\n", start) + 2;
    while (line < end) {
      const size_t next = received.find("\r\n", line);
      const std::string text = received.substr(line, next - line);
      const size_t colon = text.find(':');
      if (colon != std::string::npos) {
        std::string name = text.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        size_t value = colon + 1;
        while (value < text.size() && text[value] == ' ') ++value;
        response.headers[name] = text.substr(value);
      }
      line = next + 2;
    }
    const std::string length = response.header("content-length");
    const bool interim = response.status >= 100 && response.status < 200;  // no body
    const size_t size = interim          ? 0
                        : length.empty() ? received.size() - end - 4
                                         : std::stoul(length);
    response.body = received.substr(end + 4, size);
    start = end + 4 + size;
  }
  return responses;
}

// One request on a connection of its own; `raw` is the whole request.
inline HttpResponse SendRaw(int port, const std::string& raw) {
  std::vector<HttpResponse> responses = ParseResponses(Exchange(port, raw));
  return responses.empty() ? HttpResponse() : responses.front();
}

inline HttpResponse Get(int port, const std::string& target) {
  return SendRaw(port,
                 "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

inline HttpResponse Post(int port, const std::string& target, const std::string& body,
                         const std::string& type = "application/json") {
  return SendRaw(port, "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                           "Content-Type: " + type + "\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n" + body);
}

// `talvik serve --port 0 ...` (or the --port given; `program` is the talvik
// command to run) as a child process, stopped with SIGTERM when destroyed
// (unless stop() was called).
class ServeProcess {
 public:
  explicit ServeProcess(const std::vector<std::string>& extra = {},
                        const std::string& program = TALVIK_CLI_PATH) {
    errPath_ = (std::filesystem::temp_directory_path() / "talvik-serve-").string() +
               std::to_string(getpid()) + "-" + std::to_string(counter_++) + ".err";
    std::vector<std::string> arguments = {program, "serve"};
    if (std::find(extra.begin(), extra.end(), "--port") == extra.end()) {
      arguments.insert(arguments.end(), {"--port", "0"});
    }
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
      pid_ = -1;
      close(out[0]);
      return;
    }
    readUrl(out[0]);
    close(out[0]);
  }

  ~ServeProcess() {
    if (pid_ > 0) stop(SIGTERM);
    std::remove(errPath_.c_str());
  }
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  const std::string& url() const { return url_; }

  // Sends the signal and waits for the exit: the exit status, or -1 when the
  // process did not end within ten seconds (it is then killed) or died of a signal.
  int stop(int signal) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    return waitForExit();
  }

  // Waits for an exit that needs no signal (a server that could not start).
  int waitForExit() {
    if (pid_ <= 0) return -1;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return -1;
      }
      usleep(10000);
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string errors() const {
    std::ifstream in(errPath_);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

 private:
  // The first line of standard output names the address; the server is
  // listening once it is written.
  void readUrl(int fd) {
    std::string line;
    char c;
    pollfd ready{fd, POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&ready, 1, 20000) > 0 &&
           read(fd, &c, 1) == 1) {
      line += c;
    }
    const size_t start = line.find("http://");
    if (start == std::string::npos) return;
    url_ = line.substr(start, line.find_first_of(" \n", start) - start);
    const size_t colon = url_.rfind(':');
    port_ = std::atoi(url_.c_str() + colon + 1);
  }

  static inline int counter_ = 0;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string url_;
  std::string errPath_;
};

}  // namespace talvik::serve_test

#endif  // TALVIK_TESTS_SUPPORT_SERVE_TEST_SUPPORT_H_
