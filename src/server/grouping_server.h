// GroupingServer: the HTTP side of talvik serve. It answers
//   GET  /api/schema  the schema document of the set that ?tables=NAME picks
//                     (default: the first),
//   GET  /api/tables  the names of the table sets, the default first,
//   POST /api/group   one request as CS_Process takes it, answered with the
//                     response as CS_Process writes it, by the set that
//                     ?tables=NAME picks (default: the first),
//   POST /api/explain the same, answered as CS_ProcessExplained writes it,
//   GET  /api/tariffs the names of the tariff sets, in the order given,
//   POST /api/price   one request as /api/group takes it, grouped by the set
//                     that ?tables=NAME picks and priced with the tariff set
//                     ?tariffs=NAME names (PriceAnswer),
//   GET  /api/descriptions  words for the data items and for the HRGs, flags
//                     and rule sets of the set that ?tables=NAME picks,
//   GET  /, /app.js.. the grouping page, from the files built into the command,
// and nothing else: no URL reaches the file system. Every request first passes
// admit(), whatever its route: its Host must name this server, and a known
// path asked with another method is refused with 405 and the methods it takes.
#ifndef TALVIK_SERVER_GROUPING_SERVER_H_
#define TALVIK_SERVER_GROUPING_SERVER_H_

#include <httplib.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "server/allowed_hosts.h"
#include "server/http_server.h"
#include "server/served_table_sets.h"
#include "server/served_tariff_sets.h"
#include "server/server_limits.h"

namespace talvik::server {

class GroupingServer {
 public:
  // `descriptions` holds the document /api/descriptions answers with for each
  // set, by the set's name.
  GroupingServer(ServedTableSets& tables, const ServedTariffSets& tariffs,
                 const ServerLimits& limits, AllowedHosts hosts,
                 std::map<std::string, std::string, std::less<>> descriptions);
  GroupingServer(const GroupingServer&) = delete;
  GroupingServer& operator=(const GroupingServer&) = delete;

  // Binds to host and port (0: any free port). Returns the port, or -1 when the
  // address cannot be bound.
  int bind(const std::string& host, int port);
  // Serves on the bound address until stop(). False when it could not serve.
  bool run();
  // Ends run() (from any thread, also before run() began) and returns once it
  // has ended. Connections being answered are finished first.
  void stop();

 private:
  void route();
  // Registers a route and the methods its path answers to.
  void get(const std::string& path, httplib::Server::Handler handler);
  void post(const std::string& path, httplib::Server::HandlerWithContentReader handler);
  // The methods a path answers to; null for an unknown path.
  const std::vector<std::string>* allowedMethods(const std::string& path) const;
  httplib::Server::HandlerResponse admit(const httplib::Request& request,
                                         httplib::Response& response) const;
  // Reads a grouping request's body into `body`; false when it is refused,
  // the refusal then in `response`.
  bool receive(const httplib::Request& request, httplib::Response& response,
               const httplib::ContentReader& reader, std::string& body) const;
  // The set of that name, or null with the refusal in `response`.
  TableSetGate* tablesNamed(const std::string& name, httplib::Response& response);
  bool withinEpisodeLimit(const std::string& body, httplib::Response& response) const;
  void refuseTooLong(const TableSetGate::Grouped& grouped, bool explained,
                     httplib::Response& response) const;
  void answerGroup(const httplib::Request& request, httplib::Response& response,
                   const httplib::ContentReader& reader, bool explained);
  void answerPrice(const httplib::Request& request, httplib::Response& response,
                   const httplib::ContentReader& reader);

  ServedTableSets& tables_;
  const ServedTariffSets& tariffs_;
  const ServerLimits limits_;
  const AllowedHosts hosts_;
  const std::map<std::string, std::string, std::less<>> descriptions_;
  std::map<std::string, std::vector<std::string>> methods_;  // by path
  HttpServer server_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> serving_{false};
};

}  // namespace talvik::server

#endif  // TALVIK_SERVER_GROUPING_SERVER_H_
