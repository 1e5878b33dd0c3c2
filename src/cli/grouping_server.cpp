#include "cli/grouping_server.h"

#include <sys/socket.h>

#include <chrono>
#include <string_view>
#include <thread>
#include <utility>

#include "cli/page_assets.h"

namespace talvik::cli {

namespace {

constexpr std::string_view kJson = "application/json; charset=utf-8";
constexpr std::string_view kText = "text/plain; charset=utf-8";

// Sent with every answer, errors included. The page loads nothing but its own
// files, runs no inline script and may not be framed; answers are never
// sniffed into another type.
httplib::Headers SecurityHeaders() {
  return {
      {"Content-Security-Policy",
       "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self'; "
       "connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'self'; "
       "frame-ancestors 'none'"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"X-Frame-Options", "DENY"},
  };
}

bool IsJson(const httplib::Request& request) {
  const std::string type = request.get_header_value("Content-Type");
  return type.rfind("application/json", 0) == 0;
}

std::string_view Reason(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    default:
      return status >= 500 ? "Server Error" : "Client Error";
  }
}

void SetText(httplib::Response& response, int status, std::string_view text) {
  response.status = status;
  response.set_content(std::string(text), std::string(kText));
}

}  // namespace

GroupingServer::GroupingServer(TableSetGate& tables, std::string descriptions)
    : tables_(tables), descriptions_(std::move(descriptions)) {
  route();
}

void GroupingServer::route() {
  server_.set_default_headers(SecurityHeaders());
  // The library would also set SO_REUSEPORT, which lets a second server bind
  // the same port and take part of the requests: a port in use must be refused.
  server_.set_socket_options([](socket_t socket) {
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server_.set_payload_max_length(kMaxRequestBytes);

  server_.Get("/api/schema", [this](const httplib::Request&, httplib::Response& response) {
    response.set_header("Cache-Control", "no-store");
    response.set_content(tables_.schema(), std::string(kJson));
  });
  server_.Post("/api/group", [this](const httplib::Request& request, httplib::Response& response,
                                    const httplib::ContentReader& reader) {
    answerGroup(request, response, reader, false);
  });
  server_.Post("/api/explain", [this](const httplib::Request& request, httplib::Response& response,
                                      const httplib::ContentReader& reader) {
    answerGroup(request, response, reader, true);
  });
  server_.Get("/api/descriptions", [this](const httplib::Request&, httplib::Response& response) {
    response.set_header("Cache-Control", "no-store");
    response.set_content(descriptions_, std::string(kJson));
  });
  server_.Get(".*", [](const httplib::Request& request, httplib::Response& response) {
    const PageAsset* asset = FindPageAsset(request.path);
    if (!asset) {
      SetText(response, 404, "Not found\n");
      return;
    }
    response.set_header("Cache-Control", "no-cache");
    response.set_content(asset->bytes.data(), asset->bytes.size(), std::string(asset->contentType));
  });

  // Errors that no handler wrote a text for: unknown methods, bodies too large,
  // requests that do not parse.
  server_.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const std::string text =
            std::to_string(response.status) + " " + std::string(Reason(response.status)) + "\n";
        response.set_content(text, std::string(kText));
        return httplib::Server::HandlerResponse::Handled;
      }));
  server_.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        SetText(response, 500, "The request could not be answered\n");
      });
}

void GroupingServer::answerGroup(const httplib::Request& request, httplib::Response& response,
                                 const httplib::ContentReader& reader, bool explained) {
  response.set_header("Cache-Control", "no-store");
  // The body is read here rather than by the library, which bounds only bodies
  // of announced length. Beyond the limit it is read on for a while and
  // dropped, so that the client gets to read the refusal.
  std::string body;
  size_t received = 0;
  const bool read = reader([&](const char* data, size_t length) {
    received += length;
    if (received <= kMaxRequestBytes) body.append(data, length);
    return received <= kDrainedBytes;
  });
  if (received > kMaxRequestBytes || response.status == 413) {
    SetText(response, 413, "413 Payload Too Large\n");
    response.set_header("Connection", "close");
    return;
  }
  if (!read) {
    SetText(response, 400, "The request could not be read\n");
    response.set_header("Connection", "close");
    return;
  }
  if (!IsJson(request)) {
    // Also keeps other sites' forms out: they cannot send this type without
    // asking first, and the server never says yes.
    SetText(response, 415, "A grouping request is sent as application/json\n");
    return;
  }
  // The plug-in reads a NUL-terminated text and would group only what comes
  // before an embedded NUL.
  if (body.find('\0') != std::string::npos) {
    SetText(response, 400, "A grouping request holds no NUL character\n");
    return;
  }
  response.set_content(explained ? tables_.explain(body) : tables_.group(body), std::string(kJson));
}

int GroupingServer::bind(const std::string& host, int port) {
  if (port == 0) return server_.bind_to_any_port(host);
  return server_.bind_to_port(host, port) ? port : -1;
}

bool GroupingServer::run() {
  serving_ = true;
  const bool served = stopRequested_ || server_.listen_after_bind();
  serving_ = false;
  return served;
}

void GroupingServer::stop() {
  stopRequested_ = true;
  // The library ignores a stop that comes before its loop has started, so it
  // is repeated until run() has ended.
  while (serving_) {
    server_.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace talvik::cli
