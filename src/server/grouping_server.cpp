/*
 * Answers the HTTP requests for grouping, explaining and pricing, for the listings beside them,
 * and for the page's files. route() wires the handlers up during construction; admit() sees a
 * request before them and settles its host and method. A request with a body passes receive(),
 * then its query, its table set and the episode limit, before the table set's gate groups it. Each
 * of these steps writes its own refusal into the response, so a caller that is told no returns
 * without touching it. bind() comes before run(), and stop() is called from another thread.
 */
#include "server/grouping_server.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "host/pricing/grouped_record.h"
#include "host/pricing/pricing_request.h"
#include "host/tables/episode_limit.h"
#include "server/media_type.h"
#include "server/page_assets.h"
#include "server/price_answer.h"
#include "server/stay_curve.h"
#include "server/table_set_query.h"

namespace talvik::server {

namespace {

constexpr std::string_view kJson = "application/json; charset=utf-8";
constexpr std::string_view kText = "text/plain; charset=utf-8";
// A GET route also answers HEAD, as the library does.
const std::vector<std::string> kGetMethods = {"GET", "HEAD"};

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

// Supplies the words for the error handler's text. A status not listed falls back to its class:
// 503 gives "Server Error" and 431 "Client Error".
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
    case 421:
      return "Misdirected Request";
    default:
      return status >= 500 ? "Server Error" : "Client Error";
  }
}

void SetText(httplib::Response& response, int status, std::string_view text) {
  response.status = status;
  response.set_content(std::string(text), std::string(kText));
}

// A refusal of a grouping request the page can show: {"Error":"..."}.
void SetJsonError(httplib::Response& response, int status, const std::string& message) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("Error");
  // The writer escapes quotes, backslashes and control characters, so a message may hold them and
  // the answer is still valid JSON.
  writer.String(message.data(), static_cast<rapidjson::SizeType>(message.size()));
  writer.EndObject();
  response.status = status;
  response.set_content(buffer.GetString(), buffer.GetSize(), std::string(kJson));
}

// A request refused before its body was read leaves the body on the
// connection, where it would be taken for the next request: the connection is
// closed after the answer.
void CloseIfBodyLeft(const httplib::Request& request, httplib::Response& response) {
  // Transfer-Encoding announces no length, so its presence alone counts as a body left. A request
  // with neither header, or with a length of 0, leaves nothing behind and keeps its connection.
  if (request.has_header("Transfer-Encoding") ||
      request.get_header_value<uint64_t>("Content-Length") > 0) {
    response.set_header("Connection", "close");
  }
}

// The shift divides by 1048576 and rounds down: 67108864 gives "64 MiB", 1572864 gives "1 MiB".
std::string Megabytes(size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

GroupingServer::GroupingServer(ServedTableSets& tables, const ServedTariffSets& tariffs,
                               const ServerLimits& limits, AllowedHosts hosts,
                               std::map<std::string, std::string, std::less<>> descriptions)
    : tables_(tables),
      tariffs_(tariffs),
      limits_(limits),
      hosts_(std::move(hosts)),
      descriptions_(std::move(descriptions)),
      server_(limits_) {
  // The handlers registered here capture this and read the members above, so the object must stay
  // at its address for as long as server_ may call them.
  route();
}

void GroupingServer::get(const std::string& path, httplib::Server::Handler handler) {
  // admit() compares this key with the request's path as plain text, while the library takes the
  // path as a pattern; a path given here must therefore be literal. A route registered on server_
  // directly is unknown to allowedMethods() and gets no 405 for a wrong method.
  methods_[path] = kGetMethods;
  server_.Get(path, std::move(handler));
}

void GroupingServer::post(const std::string& path,
                          httplib::Server::HandlerWithContentReader handler) {
  // A GET of /api/group finds this entry without its method and is answered 405 with "Allow:
  // POST"; without the entry it would fall through to the page's files and end as 404.
  methods_[path] = {"POST"};
  server_.Post(path, std::move(handler));
}

// Null means an unknown path, not one without methods. Otherwise the pointer leads to the stored
// list itself, so the caller must not keep it beyond a change of methods_.
const std::vector<std::string>* GroupingServer::allowedMethods(const std::string& path) const {
  if (auto found = methods_.find(path); found != methods_.end()) return &found->second;
  return FindPageAsset(path) ? &kGetMethods : nullptr;
}

httplib::Server::HandlerResponse GroupingServer::admit(const httplib::Request& request,
                                                       httplib::Response& response) const {
  using HandlerResponse = httplib::Server::HandlerResponse;
  // Handled ends the request with what is in the response; Unhandled passes it on to the routes. A
  // missing Host field and an empty one both read as empty and are refused alike.
  if (request.get_header_value("Host").empty()) {
    SetText(response, 400, "A request names the host it is for\n");
    response.set_header("Connection", "close");
    return HandlerResponse::Handled;
  }
  // Checked before the path, so a request for a foreign host gets 421 whether or not its path
  // exists.
  if (!hosts_.allows(request.get_header_value("Host"))) {
    SetText(response, 421,
            "This server does not answer for that host name (talvik serve --allow-host)\n");
    CloseIfBodyLeft(request, response);
    return HandlerResponse::Handled;
  }
  const std::vector<std::string>* allowed = allowedMethods(request.path);
  if (!allowed) return HandlerResponse::Unhandled;  // not found, by the routes
  if (std::find(allowed->begin(), allowed->end(), request.method) == allowed->end()) {
    std::string names;
    // The first name takes no separator, so kGetMethods gives "GET, HEAD". HTTP asks for this list
    // in the Allow field of every 405.
    for (const std::string& method : *allowed) names += (names.empty() ? "" : ", ") + method;
    SetText(response, 405, "405 Method Not Allowed\n");
    response.set_header("Allow", names);
    CloseIfBodyLeft(request, response);
    return HandlerResponse::Handled;
  }
  return HandlerResponse::Unhandled;
}

void GroupingServer::route() {
  // The library tries the routes in the order they were registered, so the pattern that matches
  // every path has to come last: placed first, it would answer GET /api/schema with 404.
  server_.set_default_headers(SecurityHeaders());
  // The library would also set SO_REUSEPORT, which lets a second server bind
  // the same port and take part of the requests: a port in use must be refused.
  server_.set_socket_options([](socket_t socket) {
    // Lets a restarted server bind its port while connections of the previous run are still in
    // TIME_WAIT; without it the bind could fail for a minute or so.
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server_.set_payload_max_length(limits_.maxRequestBytes);
  server_.setAdmission([this](const httplib::Request& request, httplib::Response& response) {
    return admit(request, response);
  });

  get("/api/schema", [this](const httplib::Request& request, httplib::Response& response) {
    response.set_header("Cache-Control", "no-store");
    // Parsed from the whole target, since request.path no longer carries the query.
    const TableSetQuery query = ParseTableSetQuery(request.target);
    if (!query.problem.empty()) {
      SetText(response, 400, query.problem + "; this server serves " + tables_.names() + "\n");
      return;
    }
    // When the name is unknown tablesNamed() has already written the 404, so there is nothing left
    // to do.
    if (TableSetGate* tables = tablesNamed(query.name, response)) {
      response.set_content(tables->schema(), std::string(kJson));
    }
  });
  get("/api/tables", [this](const httplib::Request&, httplib::Response& response) {
    response.set_header("Cache-Control", "no-store");
    response.set_content(tables_.listing(), std::string(kJson));
  });
  get("/api/tariffs", [this](const httplib::Request&, httplib::Response& response) {
    response.set_header("Cache-Control", "no-store");
    response.set_content(tariffs_.listing(), std::string(kJson));
  });
  post("/api/price",
       [this](const httplib::Request& request, httplib::Response& response,
              const httplib::ContentReader& reader) { answerPrice(request, response, reader); });
  // Grouping and explaining share every check and differ in the last argument, which picks the
  // gate's method and the wording of a refusal.
  post("/api/group", [this](const httplib::Request& request, httplib::Response& response,
                            const httplib::ContentReader& reader) {
    answerGroup(request, response, reader, false);
  });
  post("/api/explain", [this](const httplib::Request& request, httplib::Response& response,
                              const httplib::ContentReader& reader) {
    answerGroup(request, response, reader, true);
  });
  get("/api/descriptions", [this](const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.get_param_value("tables");
    // A request without the parameter and one with an empty value both get the descriptions of the
    // first table set.
    auto found = descriptions_.find(name.empty() ? tables_.firstName() : name);
    if (found == descriptions_.end()) {
      SetText(response, 404, "No table set of that name: GET /api/tables lists them\n");
      return;
    }
    response.set_header("Cache-Control", "no-store");
    response.set_content(found->second, std::string(kJson));
  });
  // The page's files; admit() knows their paths from FindPageAsset.
  server_.Get(".*", [](const httplib::Request& request, httplib::Response& response) {
    // Reached by GET and HEAD requests that no route above matched, so an unknown path under /api/
    // ends here as well and is answered 404.
    const PageAsset* asset = FindPageAsset(request.path);
    if (!asset) {
      SetText(response, 404, "Not found\n");
      return;
    }
    // no-cache lets a browser keep the file but makes it ask again before using it, so that a page
    // and its scripts from different builds are not mixed.
    response.set_header("Cache-Control", "no-cache");
    response.set_content(asset->bytes.data(), asset->bytes.size(), std::string(asset->contentType));
  });

  // Errors that no handler wrote a text for: unknown paths, bodies too large,
  // requests that do not parse.
  server_.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& response) {
        // This runs for error answers the handlers wrote too; a body already there is kept. A 413
        // set by the library has none and becomes "413 Payload Too Large".
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const std::string text =
            std::to_string(response.status) + " " + std::string(Reason(response.status)) + "\n";
        response.set_content(text, std::string(kText));
        return httplib::Server::HandlerResponse::Handled;
      }));
  server_.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        // The exception itself is dropped, so nothing of its message reaches the client.
        SetText(response, 500, "The request could not be answered\n");
      });
}

bool GroupingServer::receive(const httplib::Request& request, httplib::Response& response,
                             const httplib::ContentReader& reader, std::string& body) const {
  // On true, body holds the whole request body, within the size limit, sent as JSON and without a
  // NUL. On false the refusal is in the response and body may hold a part, which callers must not
  // use.
  response.set_header("Cache-Control", "no-store");
  // The body is read here rather than by the library, which bounds only bodies
  // of announced length. Beyond the limit it is read on for a while and
  // dropped, so that the client gets to read the refusal.
  size_t received = 0;
  const bool read = reader([&](const char* data, size_t length) {
    // With a limit of 1000, drainedBytes at 4000 and pieces of 600 bytes, the first piece is kept,
    // the second brings received to 1200 and is dropped, and the seventh, at 4200, returns false,
    // which stops the reader.
    received += length;
    if (received <= limits_.maxRequestBytes) body.append(data, length);
    return received <= limits_.drainedBytes;
  });
  // Tested before the failed read, because stopping the reader above makes it fail as well and the
  // client would be told 400 instead of 413. The status is 413 already when the library itself
  // refused the body for its length.
  if (received > limits_.maxRequestBytes || response.status == 413) {
    SetText(response, 413, "413 Payload Too Large\n");
    response.set_header("Connection", "close");
    return false;
  }
  if (!read) {
    SetText(response, 400, "The request could not be read\n");
    // After a read that broke off, where the next request begins on this connection is unknown.
    response.set_header("Connection", "close");
    return false;
  }
  // From here on the body has been read to its end, so these refusals leave the connection open
  // for the next request.
  if (!IsMediaType(request.get_header_value("Content-Type"), "application/json")) {
    // Also keeps other sites' forms out: they cannot send this type without
    // asking first, and the server never says yes.
    SetText(response, 415, "A grouping request is sent as application/json\n");
    return false;
  }
  // The plug-in reads a NUL-terminated text and would group only what comes
  // before an embedded NUL.
  if (body.find('\0') != std::string::npos) {
    SetText(response, 400, "A grouping request holds no NUL character\n");
    return false;
  }
  return true;
}

TableSetGate* GroupingServer::tablesNamed(const std::string& name, httplib::Response& response) {
  // Callers return on null without writing to the response again, which would replace the 404 set
  // here.
  TableSetGate* tables = tables_.find(name);
  if (!tables) {
    SetText(response, 404,
            "No table set of that name: this server serves " + tables_.names() + "\n");
  }
  return tables;
}

bool GroupingServer::withinEpisodeLimit(const std::string& body,
                                        httplib::Response& response) const {
  // The text is passed as a C string and would be judged only up to a NUL, so this relies on
  // receive() having refused bodies that hold one. It runs before the grouping, so a spell over
  // the limit costs no table work.
  const host::EpisodeLimit episodes(limits_.maxEpisodes);
  if (!episodes.exceededBy(body.c_str())) return true;
  SetJsonError(response, 413, "The spell " + episodes.problem() + " here (--max-episodes)");
  return false;
}

void GroupingServer::refuseTooLong(const TableSetGate::Grouped& grouped, bool explained,
                                   httplib::Response& response) const {
  // The request was within every limit: the refusal says so, lest a 413 of
  // an explanation be read as a request too large.
  SetJsonError(response, 413,
               std::string(explained ? "The explained response" : "The response") + " would be " +
                   std::to_string(grouped.length) + " bytes long, more than the " +
                   Megabytes(limits_.maxResponseBytes) + " this server answers with" +
                   (explained ? ": it is the response, not the request, that is too large" : ""));
}

void GroupingServer::answerGroup(const httplib::Request& request, httplib::Response& response,
                                 const httplib::ContentReader& reader, bool explained) {
  std::string body;
  // The body is read before the query is looked at, even if the query turns out wrong. That way a
  // 400 or 404 below leaves no unread body on the connection and need not close it.
  if (!receive(request, response, reader, body)) return;
  const TableSetQuery query = ParseTableSetQuery(request.target);
  if (!query.problem.empty()) {
    SetText(response, 400, query.problem + "; this server serves " + tables_.names() + "\n");
    return;
  }
  TableSetGate* tables = tablesNamed(query.name, response);
  // The order matters: with no table set the 404 is already written, and the episode check, which
  // could replace it with a 413, is skipped.
  if (!tables || !withinEpisodeLimit(body, response)) return;
  TableSetGate::Grouped grouped = explained ? tables->explain(body, limits_.maxResponseBytes)
                                            : tables->group(body, limits_.maxResponseBytes);
  if (grouped.tooLong) return refuseTooLong(grouped, explained, response);
  // Moved rather than copied, as a response may be as large as maxResponseBytes; the content type
  // is then set by hand.
  response.body = std::move(grouped.response);
  response.set_header("Content-Type", std::string(kJson));
}

void GroupingServer::answerPrice(const httplib::Request& request, httplib::Response& response,
                                 const httplib::ContentReader& reader) {
  std::string body;
  if (!receive(request, response, reader, body)) return;
  const PriceQuery query = ParsePriceQuery(request.target);
  // Built ahead of the checks because three refusals below end with it, each telling the client
  // which names would have worked.
  const std::string served = tariffs_.empty()
                                 ? "this server serves no tariff set (talvik serve --tariffs)"
                                 : "this server serves the tariff sets " + tariffs_.names();
  if (!query.problem.empty()) {
    SetText(response, 400, query.problem + "; " + served + "\n");
    return;
  }
  // A request that names no tariff set is incomplete and gets 400; one that names an unknown set
  // gets 404. No tariff set is picked by default.
  if (query.tariffs.empty()) {
    SetText(response, 400,
            "A request to price names its tariff set with ?tariffs=NAME; " + served + "\n");
    return;
  }
  const ServedTariffSet* tariffs = tariffs_.find(query.tariffs);
  if (!tariffs) {
    SetText(response, 404, "No tariff set of that name: " + served + "\n");
    return;
  }
  TableSetGate* tables = tablesNamed(query.tables, response);
  if (!tables || !withinEpisodeLimit(body, response)) return;
  // Grouped as POST /api/group groups it, with the stay that pricing reads.
  const TableSetGate::Grouped grouped = tables->group(
      host::RequestWithPricingItems(body), limits_.maxResponseBytes + host::kMostStayItemBytes);
  // The limit handed to group() is maxResponseBytes plus kMostStayItemBytes, so a response
  // slightly over the plain limit is still priced. It is read here and not sent to the client.
  if (grouped.tooLong) return refuseTooLong(grouped, false, response);
  host::GroupedRecordReader recordReader(host::PricedItems(*tariffs->tariffs, tariffs->options));
  host::GroupedRecord record;
  // Reads the body as the client sent it, not the text extended for grouping, together with the
  // grouped response. The record must be filled before the pricer sees it.
  recordReader.read(body, grouped.response, record);
  const host::PriceResult price = tariffs->pricer->price(record);
  // The same record and its price go on to PriceAgainstStay(), so the comparison belongs to
  // exactly the price that is answered.
  response.set_content(
      PriceAnswer(*tariffs, price, PriceAgainstStay(*tariffs->pricer, record, price)),
      std::string(kJson));
}

int GroupingServer::bind(const std::string& host, int port) { return server_.bindTo(host, port); }

bool GroupingServer::run() {
  // Set before stopRequested_ is read, while stop() writes stopRequested_ before it reads
  // serving_. So a stop that comes first keeps the loop from starting, and one that comes later
  // finds serving_ true and repeats itself. Swapping either pair would leave a gap in which a stop
  // is missed. A run kept from starting returns true.
  serving_ = true;
  const bool served = stopRequested_ || server_.listen_after_bind();
  serving_ = false;
  return served;
}

void GroupingServer::stop() {
  // Returns once run() has ended, or at once when it is not running; a later run() then returns
  // without serving. It must not be called from a handler or from the thread in run(): run() waits
  // for the handlers to finish, and each would wait for the other.
  stopRequested_ = true;
  // The library ignores a stop that comes before its loop has started, so it
  // is repeated until run() has ended.
  while (serving_) {
    server_.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace talvik::server
