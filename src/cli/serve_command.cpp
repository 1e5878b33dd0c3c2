// talvik serve: the grouping page. Coders and analysts fill in one record in a
// form built from the schema, group it and see every HRG, output item and error
// beside the form, and with a tariff set its price. The page and its HTTP API are served from the
// command itself.
#include <malloc.h>

#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_messages.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/prepared_input.h"
#include "cli/shutdown_signal.h"
#include "host/explain/code_descriptions.h"
#include "host/explain/descriptions_document.h"
#include "host/pricing/pricer.h"
#include "host/pricing/tariff_set.h"
#include "host/tables/episode_limit.h"
#include "host/tables/mode_catalog.h"
#include "host/tables/preparation_report.h"
#include "host/tables/table_location.h"
#include "server/allowed_hosts.h"
#include "server/grouping_server.h"
#include "server/named_folder.h"
#include "server/served_table_sets.h"
#include "server/served_tariff_sets.h"
#include "server/server_limits.h"

namespace talvik::cli {

namespace {

// Holds the command line as typed. The defaults here are also the ones the help shows for --host
// and --port, through capture_default_str.
struct ServeOptions {
  std::vector<std::string> tables;
  std::vector<std::string> tariffs;
  std::string dateColumn;
  std::string descriptions;
  std::string host = "127.0.0.1";
  int port = 8080;
  std::vector<std::string> allowedHosts;
  size_t maxEpisodes = 0;  // 0: from the schema
  bool allowDamagedTables = false;
};

// The help text comes in two literals because the limits between them are worked out by
// LimitsHelp; AddServeCommand joins the three. Both literals are raw strings, so line breaks and
// leading spaces appear in the help exactly as they stand here.
const char kFooterStart[] = R"(The page
  Open the address printed at start in a browser: choose a grouping method, fill
  in the spell and its episodes (the form follows the schema: required items,
  defaults, dates, lists), and press Enter or "Group". The results and errors
  are shown beside the form.

HTTP API
  GET  /api/schema   the schema document (what talvik schema --compact prints)
                     of the set ?tables=NAME picks
  GET  /api/tables   the table sets: {"Tables":[{"Name":"demo"},...]}
  POST /api/group    one request as CS_Process takes it (Content-Type:
                     application/json; see Limits); the answer is the response
                     as CS_Process writes it. ?tables=NAME picks the set (default:
                     the first); a name no set has is answered with 404, any
                     other query with 400
  POST /api/explain  the same, answered as CS_ProcessExplained writes it: each
                     record with its "Explain" member
  GET  /api/descriptions  {"Items": data item words, "Codes": the words for the
                     HRGs, flags and rule sets of the set ?tables=NAME picks}
  GET  /api/tariffs  the tariff sets: {"Tariffs":[{"Name":"demo","Title":...,
                     "Currency":"XTS"},...]}
  POST /api/price    one request as /api/group takes it, grouped by the set
                     ?tables=NAME picks and priced with the tariff set
                     ?tariffs=NAME names: {"Tariffs":NAME,"Title":...,"Price":
                     the price as talvik group --tariffs --explain writes it,
                     "Stays": for an admitted spell, its total at each length
                     of stay with the trim point}; /api/group and /api/explain
                     answer as they do without --tariffs

Table sets
  --tables NAME=DIR serves the tables in DIR as NAME; give it several times to
  serve several sets, each prepared on its own. The page then lets you pick the
  set, and show a record's result under two sets side by side with what
  differs marked. A bare --tables DIR is named after its last folder; without
  --tables the demonstration tables are served as "demo".

Prices
  --tariffs NAME=DIR (repeatable; a bare DIR is named after its last folder)
  serves the tariff set in DIR as NAME. The page then has a tariff selector
  and shows the price of each result beside it, component by component with
  its arithmetic (or every reason there is none), and a chart of the price
  against the length of stay with the trim point and the record's stay
  marked. A set with a fault is refused at start, each fault with its file and
  line (see talvik tariffs check); one that prices several periods needs
  --date-column, the item that holds each record's activity date.

Running it for a team
  On a shared machine, listen on an address the coders reach and name the host
  they use in their browsers:
    talvik serve --tables DIR --host 0.0.0.0 --port 8080 --allow-host grouper.example
  Only requests whose Host is a loopback name or address, the --host address or
  an --allow-host name are answered (others get 421), so that no page on another
  site can reach the server through its visitors' browsers. The server has no
  access control: every machine that reaches the address can group records. It
  serves no stored data (nothing but the page and the answers to the requests
  it is sent) and keeps no log of requests or records; it prints only its
  address, warnings and that it stopped.

)";

// Follows the blank line that ends the limits. Its status numbers have to stay in step with what
// RunServe returns.
const char kFooterEnd[] = R"(It stops on SIGINT (Ctrl-C) or SIGTERM.

Exit status
  0  stopped by a signal
  2  the command was used wrongly
  3  the tables did not prepare, a table file is damaged (see talvik
     tables check; --allow-damaged-tables), or a tariff set has faults (see
     talvik tariffs check)
  4  the address could not be listened on)";

// What a client may cost, from the limits the server applies.
std::string LimitsHelp(const server::ServerLimits& limits) {
  // The shift divides by 1,048,576 and drops the remainder: 8,388,608 bytes read "8 MiB", while
  // 1,572,864 bytes read "1 MiB". A limit that is not a whole number of MiB would be shown too
  // low.
  const auto mib = [](size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; };
  // Whole seconds only, by integer division: 30,000 ms give "30 seconds" and 1,500 ms give "1
  // seconds".
  const auto seconds = [](std::chrono::milliseconds time) {
    return std::to_string(time.count() / 1000) + " seconds";
  };
  // The episode limit is named by its option instead of a number, because its default comes from a
  // schema and no table set has been prepared when the help is built.
  return "Limits\n"
         "  A request body is at most " +
         mib(limits.maxRequestBytes) +
         ", a spell holds at most --max-episodes\n"
         "  episodes and a response is at most " +
         mib(limits.maxResponseBytes) +
         "; beyond these the request is\n"
         "  refused with 413. A request must arrive whole within " +
         seconds(limits.requestDeadline) +
         ", a connection\n"
         "  idle for " +
         seconds(limits.idleTimeout) + " is closed, and up to " +
         std::to_string(limits.connections) +
         " connections are served at once,\n"
         "  each on its own thread, so that a slow client holds up no one else. A\n"
         "  further connection waits at most " +
         std::to_string(limits.connectionWait.count()) +
         " ms for one to end (idle ones give way)\n"
         "  and is otherwise answered 503 with Retry-After. A request whose header a\n"
         "  proxy would read otherwise (two Content-Length or Host fields, a length\n"
         "  that is not decimal, a folded line) is refused with 400.\n"
         "  Requests are grouped one at a time.\n\n";
}

bool IsLoopback(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::string Url(const std::string& host, int port) {
  const bool ipv6 = host.find(':') != std::string::npos;
  return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
}

// Large blocks (request bodies, responses, a large spell's records) are mapped
// for themselves and unmapped when freed. By default the allocator raises this
// threshold to the size of each large block freed and then keeps such blocks
// in the arena of whichever thread freed them, so resident memory climbed with
// every large request answered on another connection thread.
constexpr int kMappedBlockBytes = 256 * 1024;

// Does the work in the order that lets a mistake end the command early: options are parsed and
// sets loaded first, then the limits and descriptions are worked out, then the address is bound,
// and the server runs last. Each failure before that returns its own status with a message on
// standard error.
ExitStatus RunServe(const ServeOptions& options) {
  using enum ExitStatus;
  // Setting the threshold explicitly also turns off the allocator's own adjusting of it, so it
  // stays at 262,144 bytes for the life of the process. It comes first so that the tables loaded
  // below are allocated under it too.
  mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
  // Before any thread exists, so that the signals reach only the waiter.
  ShutdownSignal signals;
  const CommandMessages messages("talvik serve");
  std::vector<server::TableSetChoice> choices;
  std::string error;
  // A choice that cannot be parsed is wrong use of the command, while a set that parses but cannot
  // be added below is a table failure; the two end with different statuses.
  if (!server::ParseTableSetChoices(options.tables, choices, error)) {
    std::cerr << "talvik serve: " << error << "\n";
    return kUsage;
  }
  server::ServedTableSets tables;
  // The sets are added in the order given, which matters because the first one answers requests
  // that name no set and supplies the default episode limit.
  for (const server::TableSetChoice& choice : choices) {
    std::string warning;
    // One set that cannot be added stops the start, even when others were added before it. A set
    // that was added may still leave a warning, which is printed and does not stop the server.
    if (!tables.add(choice, options.allowDamagedTables, error, warning)) {
      std::cerr << "talvik serve: " << error << "\n";
      return kTablesFailed;
    }
    if (!warning.empty()) std::cerr << "talvik serve: warning: " << warning << "\n";
  }

  std::vector<server::NamedFolder> tariffChoices;
  if (!server::ParseNamedFolders(options.tariffs, "--tariffs", "tariff set", tariffChoices,
                                 error)) {
    return messages.fail(kUsage, error);
  }
  // Tested only after the tariff choices are parsed, since their number decides it. The item is
  // used for pricing alone, so without a tariff set it would be silently ignored; refusing it
  // tells the user that an option is missing.
  if (!options.dateColumn.empty() && tariffChoices.empty()) {
    return messages.fail(kUsage,
                         "--date-column says where the activity date is for pricing: give "
                         "--tariffs too");
  }
  // Built in the order of tariffChoices, because the loaded sets are matched to their names by
  // position further down.
  std::vector<std::string> tariffDirectories;
  for (const server::NamedFolder& choice : tariffChoices) {
    tariffDirectories.push_back(choice.directory);
  }
  std::vector<std::unique_ptr<host::TariffSet>> loaded;
  // The loader is given the messages object to report through, so a failure needs only its status
  // passed on here.
  if (const ExitStatus status =
          LoadTariffSets(tariffDirectories, options.dateColumn, messages, loaded);
      status != kSuccess) {
    return status;
  }
  // One set of pricing options serves all the tariff sets. An empty dateItem means that
  // --date-column was not given.
  host::PricingOptions pricing;
  pricing.dateItem = options.dateColumn;
  server::ServedTariffSets tariffs;
  // Entry i of loaded must belong to entry i of tariffChoices: with --tariffs a=X --tariffs b=Y,
  // loaded[1] is the set from Y and is served as "b". Ownership moves to tariffs, so loaded holds
  // only null pointers after the loop.
  for (size_t i = 0; i < loaded.size(); ++i) {
    tariffs.add(tariffChoices[i].name, std::move(loaded[i]), pricing);
  }

  server::ServerLimits limits;
  // Zero can only mean that the option was not given, because its check refuses a typed 0.
  if (options.maxEpisodes > 0) {
    limits.maxEpisodes = options.maxEpisodes;
  } else {
    // The default is derived from the schema of the first set and then holds for the whole server.
    // This has to follow the loop that adds the sets, as there is no schema to read before it.
    host::ModeCatalog catalog;
    catalog.parse(tables.first().schema());
    limits.maxEpisodes = host::EpisodeLimit::Default(catalog).most();
  }
  // Each set's words: the --descriptions file's, else those its directory holds.
  std::map<std::string, std::string, std::less<>> descriptions;
  // Every choice gets an entry under its own name, also when there is no file for it; the document
  // is then made from an empty CodeDescriptions, so looking up a served set still finds something.
  for (const server::TableSetChoice& choice : choices) {
    host::CodeDescriptions codes;
    const std::string codesFile =
        host::DescriptionsFile(options.descriptions, host::TablesPrefix(choice.directory));
    if (!codesFile.empty()) {
      // Problems in a descriptions file are warnings only: grouping does not depend on the words,
      // so the server starts with whatever could be loaded.
      for (const std::string& problem : codes.load(codesFile)) {
        std::cerr << "talvik serve: warning: " << problem << "\n";
      }
    }
    descriptions.emplace(choice.name, host::DescriptionsDocument(codes));
  }
  // Declared after tables and tariffs, and therefore destroyed before them. The descriptions are
  // moved in and must not be used below.
  server::GroupingServer server(tables, tariffs, limits,
                                server::AllowedHosts(options.host, options.allowedHosts),
                                std::move(descriptions));
  // The port returned is kept apart from the one asked for, since port 0 lets the system choose:
  // with --port 0 the address printed below has to show the port actually bound. A negative result
  // means failure.
  const int port = server.bind(options.host, options.port);
  if (port < 0) {
    std::cerr << "talvik serve: cannot listen on " << options.host << " port " << options.port
              << "\n";
    return kInputOutputFailed;
  }
  // Comes after a successful bind, so the warning is not printed for an address that could not be
  // listened on.
  if (!IsLoopback(options.host)) {
    std::cerr << "talvik serve: warning: listening on " << options.host
              << ", which other machines may reach; the server has no access control\n";
    // The hint is for the common case of listening on all addresses: coders then type a machine
    // name, which the server refuses until --allow-host names it.
    if (options.allowedHosts.empty()) {
      std::cerr << "talvik serve: only requests naming " << options.host
                << " or a loopback address as their host are answered; add --allow-host NAME "
                   "for the name the coders use\n";
    }
  }
  // The waiter starts only now because its function needs the server to exist. SIGINT and SIGTERM
  // have been blocked since signals was constructed, so one sent while the tables were loading
  // stays pending and is taken as soon as the waiter runs.
  signals.start([&server] { server.stop(); });
  // On a line of its own and flushed, for scripts that wait for the server.
  std::cout << "Listening on " << Url(options.host, port) << std::endl;
  // Holds this thread until the server ends. A false result is reported as a failure to serve, a
  // true one as an orderly stop.
  if (!server.run()) {
    std::cerr << "talvik serve: cannot serve on " << Url(options.host, port) << "\n";
    return kInputOutputFailed;
  }
  // Goes to standard error, so standard output carries just the one line with the address that
  // scripts read.
  std::cerr << "talvik serve: stopped\n";
  return kSuccess;
}

}  // namespace

void AddServeCommand(CLI::App& app, ExitStatus& status) {
  // Shared with the callback, which runs after this function returns and its local pointer is
  // gone.
  auto options = std::make_shared<ServeOptions>();
  CLI::App* command =
      app.add_subcommand("serve", "Serve the grouping page: group one record by hand in a browser");
  // Uses a default-constructed ServerLimits, the same starting point as RunServe, which replaces
  // only maxEpisodes. The figures in the help are therefore those the server applies, as long as
  // RunServe changes no other limit.
  command->footer(kFooterStart + LimitsHelp(server::ServerLimits()) + kFooterEnd);
  // An option bound to a vector would otherwise take every value that follows it. With extra
  // arguments off each --tables takes one value, and several sets are given by repeating the
  // option.
  command
      ->add_option("--tables", options->tables,
                   "NAME=DIR or DIR: a reference-data directory to serve, repeatable "
                   "(default: the demonstration tables)")
      ->allow_extra_args(false);
  command
      ->add_option("--tariffs", options->tariffs,
                   "NAME=DIR or DIR: a tariff set to price with on the page, repeatable")
      ->allow_extra_args(false);
  command->add_option("--date-column", options->dateColumn,
                      "The item that holds each record's activity date, on which its prices "
                      "are taken (YYYYMMDD or YYYY-MM-DD): of the grouped spell or of the "
                      "request's first episode (default: each tariff set's one period)");
  command->add_option("--descriptions", options->descriptions,
                      "CSV of code and description for HRGs, flags and rule sets, for every "
                      "set (default: each table directory's Descriptions.csv, when it has one)");
  command->add_flag(host::kAllowDamagedTablesOption, options->allowDamagedTables,
                    "Serve tables that are cut short or damaged (what follows the damage is "
                    "missing)");
  command->add_option("--host", options->host, "Address to listen on")->capture_default_str();
  // Zero is within the range on purpose, as the request for a free port; 65535 is the highest a
  // TCP port can be.
  command->add_option("--port", options->port, "Port to listen on; 0 picks a free one")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  // take_all keeps the value of each repeated --allow-host, and each use adds exactly one name.
  command
      ->add_option("--allow-host", options->allowedHosts,
                   "A further host name (or address) the server answers to; repeatable")
      ->take_all()
      ->allow_extra_args(false);
  // Refusing zero and negative numbers keeps 0 free as the mark for "not given" that RunServe
  // tests.
  command
      ->add_option("--max-episodes", options->maxEpisodes,
                   "Refuse spells with more episodes (default: four times the most any mode "
                   "expects)")
      ->check(CLI::PositiveNumber);
  // Parsing only stores the options; the server runs inside this callback, which returns when it
  // has stopped.
  command->callback([options, &status] { status = RunServe(*options); });
}

}  // namespace talvik::cli
