// GroupingServer: the HTTP side of talvik serve. It answers
//   GET  /api/schema  the schema document of the prepared table set,
//   POST /api/group   one request as CS_Process takes it, answered with the
//                     response as CS_Process writes it,
//   POST /api/explain the same, answered as CS_ProcessExplained writes it,
//   GET  /api/descriptions  words for the data items, HRGs and flags,
//   GET  /, /app.js.. the grouping page, from the files built into the command,
// and nothing else: no URL reaches the file system.
#ifndef TALVIK_CLI_GROUPING_SERVER_H_
#define TALVIK_CLI_GROUPING_SERVER_H_

#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <string>

#include "cli/table_set_gate.h"

namespace talvik::cli {

class GroupingServer {
 public:
  // Request bodies beyond this size are refused with 413.
  static constexpr size_t kMaxRequestBytes = 1 << 20;
  // How much of a body beyond the limit is read (and dropped) before the
  // connection is given up.
  static constexpr size_t kDrainedBytes = 8 * kMaxRequestBytes;

  // `descriptions` is the document /api/descriptions answers with.
  GroupingServer(TableSetGate& tables, std::string descriptions);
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
  void answerGroup(const httplib::Request& request, httplib::Response& response,
                   const httplib::ContentReader& reader, bool explained);

  TableSetGate& tables_;
  const std::string descriptions_;
  httplib::Server server_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> serving_{false};
};

}  // namespace talvik::cli

#endif  // TALVIK_CLI_GROUPING_SERVER_H_
