// talvik explain: the requests of an input (or the one --line or --id picks),
// each grouped and shown as a tree in the terminal, the result first and then
// the path that led to it: the table rows that fired and their rules, each
// chapter's candidate, what became of each code, the values worked out and the
// reason behind an error group. With --tariffs, the price follows the path.
#include <rapidjson/document.h>
#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/prettywriter.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_messages.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/input_options.h"
#include "cli/prepared_input.h"
#include "host/batch/record_pricing.h"
#include "host/csv/csv_codec.h"
#include "host/explain/code_descriptions.h"
#include "host/explain/explain_requests.h"
#include "host/explain/explain_tree.h"
#include "host/io/input_file.h"
#include "host/pricing/price_writer.h"
#include "host/tables/response_buffer.h"
#include "host/tables/table_set.h"

namespace talvik::cli {

namespace {

// Reads the whole input into memory, then groups the picked requests one at a time and prints each
// as a tree or as JSON. AddExplainCommand binds the command line to these options, and its
// callback hands them to RunExplain, which reads the requests, prepares the tables, finds the date
// column, loads the tariffs and then loops over the requests. The input text is kept for the whole
// run, because the activity date of a CSV spell is cut from its numbered lines when the spell is
// priced. The exit status reaches the caller through the reference given to AddExplainCommand.
struct ExplainOptions {
  std::string input = "-";
  std::vector<std::string> tables;  // one folder at most
  bool allowDamagedTables = false;
  std::string descriptions;
  std::string mode = "APC";
  bool json = false;
  size_t line = 0;
  std::string id;
  std::vector<std::string> tariffs;  // one folder at most
  std::string dateColumn;
};

// Printed at the end of the command's help. The exit statuses listed here describe what RunExplain
// returns, so a change to one needs a change to the other.
const char kFooter[] = R"(Input
  Requests as CS_Process takes them: one JSON request, or one a line, or CSV (a
  header of data item names, then rows; consecutive rows with one SpellId are a
  spell, read as talvik group reads them). Each is explained in turn, or only
  the one --line or --id picks. Gzip input is expanded.

Price
  With --tariffs DIR each request is priced with the tariff set in DIR, on
  its activity date (--date-column: an item of the spell or of its first
  episode, else the set's one period), and the price follows the path: the
  setting and date, each component with its arithmetic, and the total, or
  every reason there is none. --json gives it as the response's "Price"
  member.

Descriptions
  HRG and flag codes are shown with their words from a CSV of code and
  description (--descriptions), by default the Descriptions.csv of the table
  directory when it has one (the demonstration tables do).

Exit status
  0  every request was grouped and explained (error groups are results)
  1  a request was not understood or could not be read, or none is picked
  2  the command was used wrongly (--date-column without --tariffs)
  3  the tables did not prepare, or a table file is damaged (see talvik
     tables check; --allow-damaged-tables), or the tariff set has faults
  4  the input could not be read or the output written)";

// Appends to `text`, so the caller passes an empty string. After a failure part way, `text` still
// holds what was read before it and must not be used.
bool ReadAll(const std::string& path, std::string& text, std::string& error) {
  std::unique_ptr<host::InputFile> file = host::InputFile::Open(path, error);
  if (!file) return false;
  char chunk[65536];
  // A read of 0 bytes ends the loop both at the end of the input and on a failure; the file's
  // error, taken next, tells the two apart.
  for (size_t n; (n = file->read(chunk, sizeof chunk)) > 0;) text.append(chunk, n);
  error = file->error();
  return error.empty();
}

// A failed write is not reported here: it only marks std::cout, which RunExplain checks once after
// its loop.
void PrintIndented(const rapidjson::Value& document) {
  rapidjson::OStreamWrapper out(std::cout);
  rapidjson::PrettyWriter<rapidjson::OStreamWrapper> writer(out);
  writer.SetIndent(' ', 2);
  document.Accept(writer);
  std::cout << "\n";
}

// The lines of `text` by their number, from 1.
std::vector<std::string_view> NumberedLines(std::string_view text) {
  std::vector<std::string_view> lines{std::string_view()};
  while (!text.empty()) {
    // On a last line without a break, find returns npos, and the minimum turns that into the rest
    // of the text.
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // The step over the line break is capped at the size, since removing more than the view holds
    // is undefined.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// For CSV input, where --date-column is among the header's columns (-1: the
// input is JSON, or no column is named), or false with `error` set when the
// header lacks it. A column that is no data item never reaches the request,
// so the date is read from the spell's first row.
bool DateColumnOf(const std::vector<std::string_view>& lines, const std::string& name, int& column,
                  std::string& error) {
  column = -1;
  if (name.empty()) return true;
  // The first line that is not blank settles the question, as JSON or as the CSV header; index 0
  // is only the placeholder of NumberedLines.
  for (size_t i = 1; i < lines.size(); ++i) {
    const size_t first = lines[i].find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    if (lines[i][first] == '{') return true;
    std::vector<std::string> header;
    std::string problem;
    host::SplitCsvRow(lines[i], ',', header, problem);
    // Names must match exactly, and the first of two equal columns wins. With the header
    // "SpellId,Start,HRG" and the name "Start", `column` becomes 1, counted from 0.
    const auto found = std::find(header.begin(), header.end(), name);
    if (found == header.end()) {
      error = "--date-column " + name + " is no column of the CSV header";
      return false;
    }
    column = static_cast<int>(found - header.begin());
    return true;
  }
  // Reached when every line is blank: there is no header to check, so the column stays -1 and this
  // is no error.
  return true;
}

// The cell of `column` on line `number`, or "" when there is none.
std::string CellOf(const std::vector<std::string_view>& lines, size_t number, int column) {
  // A column of -1 is the normal case for JSON input or when no date column is named, so the
  // caller need not ask first.
  if (column < 0 || number >= lines.size()) return "";
  std::vector<std::string> cells;
  std::string problem;
  host::SplitCsvRow(lines[number], ',', cells, problem);
  // A row shorter than the header has no such cell and gives an empty date text instead of a read
  // past the end.
  return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)] : "";
}

// Pricing one request with `tariffs`, each component explained.
std::unique_ptr<host::RecordPricing> PricingOf(const host::TariffSet& tariffs,
                                               const std::string& dateColumn) {
  host::PricingOptions options;
  options.dateItem = dateColumn;
  options.explained = true;
  // The tariff set is handed over by address, so it has to outlive the result. RunExplain holds
  // its sets in a vector declared before the loop that makes these objects.
  return std::make_unique<host::RecordPricing>(std::vector<const host::TariffSet*>{&tariffs},
                                               options);
}

// The price as the tree after the path shows it: the setting, the date and
// the provider, then each component's arithmetic, or each reason there is no
// price, and the total.
std::string PriceTree(const host::PriceResult& price, const host::TariffManifest& manifest) {
  // The lines are collected before any is drawn, because the last one gets a different branch sign
  // and is not known until the total is added.
  std::vector<std::string> lines;
  // Absent parts are left out with their commas: a full line reads "non-elective, on 2021-04-01,
  // provider RX1", and a price with nothing known reads "no setting".
  std::string terms = price.setting.empty() ? "no setting" : price.setting;
  if (!price.date.empty()) terms += ", on " + price.date;
  if (!price.provider.empty()) terms += ", provider " + price.provider;
  lines.push_back(terms);
  for (const host::PriceComponent& component : price.components) {
    lines.push_back(component.arithmetic);
  }
  for (const host::PriceProblem& problem : price.problems) {
    lines.push_back("no price (" + std::string(host::NoPriceReasonName(problem.reason)) +
                    "): " + problem.message);
  }
  // `total` is tested before it is read, so a missing price is shown as "no total" and not as a
  // nought.
  lines.push_back(price.total
                      ? "total " + price.total->grouped(manifest.decimals) + " " + manifest.currency
                      : std::string("no total"));
  std::string tree = "Price (" + manifest.name + ")\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    // The terms and the total line are pushed in every case, so there are at least two lines and
    // exactly one closing branch.
    tree += (i + 1 < lines.size() ? "├─ " : "└─ ") + lines[i] + "\n";
  }
  return tree;
}

// The input is read and its requests picked before the tables are prepared, so an unreadable file
// or a pick that fails ends the run without that work.
ExitStatus RunExplain(const ExplainOptions& options) {
  const CommandMessages messages("talvik explain");
  std::string text, error;
  if (!ReadAll(options.input, text, error)) {
    return messages.fail(ExitStatus::kInputOutputFailed, error);
  }
  host::ExplainRequests requests;
  if (!requests.read(text, options.mode, {options.line, options.id}, error)) {
    return messages.fail(ExitStatus::kProblemsFound, error);
  }
  for (const std::string& note : requests.notes()) messages.warn(note);

  std::vector<std::unique_ptr<host::TableSet>> sets;
  if (const ExitStatus status =
          PrepareTableSets(options.tables, options.allowDamagedTables, messages, sets);
      status != ExitStatus::kSuccess) {
    return status;
  }
  if (!options.dateColumn.empty() && options.tariffs.empty()) {
    return messages.fail(ExitStatus::kUsage,
                         "--date-column says where the activity date is for pricing: give "
                         "--tariffs too");
  }
  // From here on `text` must not change: `numbered` holds views into it that are still read inside
  // the loop.
  const std::vector<std::string_view> numbered = NumberedLines(text);
  int dateColumn = -1;
  if (!DateColumnOf(numbered, options.dateColumn, dateColumn, error)) {
    return messages.fail(ExitStatus::kUsage, error);
  }
  std::vector<std::unique_ptr<host::TariffSet>> tariffs;
  if (const ExitStatus status =
          LoadTariffSets(options.tariffs, options.dateColumn, messages, tariffs);
      status != ExitStatus::kSuccess) {
    return status;
  }
  // Taking the front relies on PrepareTableSets having put a set there whenever it reports
  // success.
  host::TableSet& tables = *sets.front();
  host::CodeDescriptions descriptions;
  const std::string descriptionsFile =
      host::DescriptionsFile(options.descriptions, tables.directory());
  if (!descriptionsFile.empty()) {
    // Problems in the descriptions are only warnings; the requests are still explained and the
    // exit status is not affected.
    for (const std::string& problem : descriptions.load(descriptionsFile)) messages.warn(problem);
  }

  host::ResponseBuffer buffer(tables.processor(), true);
  const bool several = requests.requests().size() > 1;
  bool understood = true;
  for (const host::RequestToExplain& request : requests.requests()) {
    // Each of several is headed by where it came from.
    if (several) {
      std::cout << (request.firstLine == request.lastLine
                        ? "Line " + std::to_string(request.firstLine)
                        : "Lines " + std::to_string(request.firstLine) + "-" +
                              std::to_string(request.lastLine))
                << (request.id.empty() ? "" : ", spell " + request.id) << "\n\n";
    }
    // An empty request text marks one that could not be read. The others are still explained, and
    // the exit status becomes kProblemsFound at the end.
    if (request.request.empty()) {
      messages.say(request.problem);
      understood = false;
      continue;
    }
    std::unique_ptr<host::RecordPricing> pricing;
    std::string response;
    if (tariffs.empty()) {
      response = buffer.process(request.request.c_str());
    } else {
      // A new pricing object is made for each request, so the result and manifest read further
      // down belong to this request alone.
      pricing = PricingOf(*tariffs.front(), options.dateColumn);
      // The order matters: `ask` gives the text to group, and `price` then takes the original
      // request together with the response to that text.
      const std::string_view asked = buffer.process(pricing->ask(request.request));
      const host::RecordPricing::Response written =
          pricing->price(request.request, asked, pricing->stayAdded(),
                         CellOf(numbered, request.firstLine, dateColumn));
      response.assign(written.before);
      response.append(written.after);
      // Only JSON output carries the price inside the response. The tree prints it separately from
      // the same result, after the path.
      if (options.json) host::AddPriceMember(response, pricing->result(), pricing->manifest());
    }
    rapidjson::Document document;
    document.Parse(response.c_str());
    if (options.json) {
      PrintIndented(document);
    } else {
      std::cout << host::RenderExplainTree(document, request.mode, descriptions);
      if (pricing) std::cout << "\n" << PriceTree(pricing->result(), pricing->manifest());
    }
    if (several) std::cout << "\n";
    // A response without an "Episodes" member counts as not understood, while an error group
    // within the episodes does not. One such response decides the exit status, whatever follows
    // it.
    understood = understood && document.IsObject() && document.HasMember("Episodes");
  }
  // The flush comes before the check because text still in the buffer could fail to be written
  // after the command had reported success.
  std::cout.flush();
  if (!std::cout) {
    return messages.fail(ExitStatus::kInputOutputFailed, "the output could not be written");
  }
  return understood ? ExitStatus::kSuccess : ExitStatus::kProblemsFound;
}

}  // namespace

void AddExplainCommand(CLI::App& app, ExitStatus& status) {
  // The options are shared with the callback, which runs during parsing, after this function has
  // returned; a local object would be gone by then. `status` is held by reference and must live as
  // long as the app.
  auto options = std::make_shared<ExplainOptions>();
  CLI::App* command =
      app.add_subcommand("explain", "Group requests and show why each got its HRG, as a tree");
  command->add_option("input", options->input,
                      "Requests file, JSON, JSON lines or CSV (default: standard input)");
  AddTablesOption(*command, options->tables);
  AddAllowDamagedTablesOption(*command, options->allowDamagedTables, "Explain");
  command->add_option("--descriptions", options->descriptions,
                      "CSV of code and description for HRGs and flags (default: the table "
                      "directory's Descriptions.csv, when there is one)");
  command->add_option("--mode", options->mode,
                      "Grouping method of a CSV spell without a Group cell (default APC)");
  command->add_flag("--json", options->json,
                    "Print the explained response as JSON instead of the tree");
  command->add_option("--line", options->line,
                      "Explain only the request on this line of the input (of a CSV spell, any "
                      "of its lines)");
  command->add_option("--id", options->id, "Explain only the request of the spell with this Id");
  AddPricingOptions(*command, options->tariffs, options->dateColumn,
                    "Price each request with the tariff set in DIR and show the breakdown after "
                    "the path (see docs/tariffs.md)");
  command->footer(kFooter);
  command->callback([options, &status] { status = RunExplain(*options); });
}

}  // namespace talvik::cli
