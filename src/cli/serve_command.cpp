// talvik serve: the grouping page. Coders and analysts fill in one record in a
// form built from the schema, group it and see every HRG, output item and error
// beside the form. The page and its HTTP API are served from the command itself.
#include <iostream>
#include <memory>
#include <string>

#include "cli/code_descriptions.h"
#include "cli/commands.h"
#include "cli/descriptions_document.h"
#include "cli/exit_status.h"
#include "cli/grouping_server.h"
#include "cli/preparation_report.h"
#include "cli/shutdown_signal.h"
#include "cli/table_location.h"
#include "cli/table_set.h"
#include "cli/table_set_gate.h"

namespace talvik::cli {

namespace {

struct ServeOptions {
  std::string tables;
  std::string descriptions;
  std::string host = "127.0.0.1";
  int port = 8080;
};

const char kFooter[] = R"(The page
  Open the address printed at start in a browser: choose a grouping method, fill
  in the spell and its episodes (the form follows the schema: required items,
  defaults, dates, lists), and press Enter or "Group". The results and errors
  are shown beside the form.

HTTP API
  GET  /api/schema   the schema document (what talvik schema --compact prints)
  POST /api/group    one request as CS_Process takes it (Content-Type:
                     application/json, at most 1 MiB); the answer is the response
                     as CS_Process writes it
  POST /api/explain  the same, answered as CS_ProcessExplained writes it: each
                     record with its "Explain" member
  GET  /api/descriptions  {"Items": data item words, "Codes": HRG and flag words}

The server listens on loopback unless --host says otherwise; it has no access
control, so a wider address lets every machine that reaches it group records.
It stops on SIGINT (Ctrl-C) or SIGTERM.

Exit status
  0  stopped by a signal
  2  the command was used wrongly
  3  the tables did not prepare
  4  the address could not be listened on)";

bool IsLoopback(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::string Url(const std::string& host, int port) {
  const bool ipv6 = host.find(':') != std::string::npos;
  return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
}

ExitStatus RunServe(const ServeOptions& options) {
  using enum ExitStatus;
  // Before any thread exists, so that the signals reach only the waiter.
  ShutdownSignal signals;
  TableSet tables(TablesPrefix(options.tables));
  if (!tables.prepare()) {
    std::cerr << "talvik serve: " << DescribePreparation(tables.report(), tables.directory())
              << "\n";
    return kTablesFailed;
  }

  TableSetGate gate(tables);
  CodeDescriptions codes;
  const std::string codesFile = DescriptionsFile(options.descriptions, tables.directory());
  if (!codesFile.empty()) {
    for (const std::string& problem : codes.load(codesFile)) {
      std::cerr << "talvik serve: warning: " << problem << "\n";
    }
  }
  GroupingServer server(gate, DescriptionsDocument(codes));
  const int port = server.bind(options.host, options.port);
  if (port < 0) {
    std::cerr << "talvik serve: cannot listen on " << options.host << " port " << options.port
              << "\n";
    return kInputOutputFailed;
  }
  if (!IsLoopback(options.host)) {
    std::cerr << "talvik serve: warning: listening on " << options.host
              << ", which other machines may reach; the server has no access control\n";
  }
  signals.start([&server] { server.stop(); });
  // On a line of its own and flushed, for scripts that wait for the server.
  std::cout << "Listening on " << Url(options.host, port) << std::endl;
  if (!server.run()) {
    std::cerr << "talvik serve: cannot serve on " << Url(options.host, port) << "\n";
    return kInputOutputFailed;
  }
  std::cerr << "talvik serve: stopped\n";
  return kSuccess;
}

}  // namespace

void AddServeCommand(CLI::App& app, ExitStatus& status) {
  auto options = std::make_shared<ServeOptions>();
  CLI::App* command =
      app.add_subcommand("serve", "Serve the grouping page: group one record by hand in a browser");
  command->footer(kFooter);
  command->add_option("--tables", options->tables,
                      "Reference-data directory (default: the demonstration tables)");
  command->add_option("--descriptions", options->descriptions,
                      "CSV of code and description for HRGs and flags (default: the table "
                      "directory's Descriptions.csv, when there is one)");
  command->add_option("--host", options->host, "Address to listen on")->capture_default_str();
  command->add_option("--port", options->port, "Port to listen on; 0 picks a free one")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  command->callback([options, &status] { status = RunServe(*options); });
}

}  // namespace talvik::cli
