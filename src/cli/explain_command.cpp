// talvik explain: one request, grouped and shown as a tree in the terminal, the
// result first and then the path that led to it: the table rows that fired and
// their rules, each chapter's candidate, what became of each code, the values
// worked out and the reason behind an error group. With --tariffs, the price
// follows, component by component.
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
#include "host/csv/csv_episode_writer.h"
#include "host/csv/csv_input_layout.h"
#include "host/explain/code_descriptions.h"
#include "host/explain/explain_tree.h"
#include "host/io/input_file.h"
#include "host/pricing/price_writer.h"
#include "host/tables/response_buffer.h"
#include "host/tables/table_set.h"

namespace talvik::cli {

namespace {

struct ExplainOptions {
  std::string input = "-";
  std::vector<std::string> tables;  // one folder at most
  bool allowDamagedTables = false;
  std::string descriptions;
  std::string mode = "APC";
  bool json = false;
  std::vector<std::string> tariffs;  // one folder at most
  std::string dateColumn;
};

const char kFooter[] = R"(Input
  One request: a JSON request as CS_Process takes it, or CSV (a header of data
  item names, then the rows of one spell, read as talvik group reads them; only
  the first spell is explained). Gzip input is expanded.

Price
  With --tariffs DIR the request is priced with the tariff set in DIR, on
  its activity date (--date-column, else the set's one period), and the
  price follows the path: the setting and date, each component with its
  arithmetic, and the total, or every reason there is none. --json gives it
  as the response's "Price" member.

Descriptions
  HRG and flag codes are shown with their words from a CSV of code and
  description (--descriptions), by default the Descriptions.csv of the table
  directory when it has one (the demonstration tables do).

Exit status
  0  the request was grouped and explained (error groups are results)
  1  the request was not understood
  2  the command was used wrongly (--date-column without --tariffs, or naming
     no column of the CSV)
  3  the tables did not prepare, or a table file is damaged (see talvik
     tables check; --allow-damaged-tables), or the tariff set has faults
  4  the input could not be read or the output written)";

bool ReadAll(const std::string& path, std::string& text, std::string& error) {
  std::unique_ptr<host::InputFile> file = host::InputFile::Open(path, error);
  if (!file) return false;
  char chunk[65536];
  for (size_t n; (n = file->read(chunk, sizeof chunk)) > 0;) text.append(chunk, n);
  error = file->error();
  return error.empty();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!host::IsBlankLine(line)) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The request of the first spell of a CSV text; false with `error` set when
// the header or a row of that spell cannot be read. What the header has to
// say about its columns is warned of, as `talvik group` warns of it.
bool CsvRequest(const std::vector<std::string>& lines, const std::string& defaultMode,
                const CommandMessages& messages, std::string& request, std::string& mode,
                std::string& error, const std::string& dateColumn, std::string& date) {
  host::CsvInputLayout layout;
  std::vector<std::string> notes;
  if (lines.empty() || !layout.build(lines.front(), host::CsvInputOptions(), error, notes)) {
    if (error.empty()) error = "the CSV has no header";
    return false;
  }
  for (const std::string& note : notes) messages.warn(note);
  std::vector<std::vector<std::string>> rows;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> cells;
    if (!layout.splitRow(lines[i], cells, error)) {
      error = "line " + std::to_string(i + 1) + ": " + error;
      return false;
    }
    const int key = layout.spellKeyColumn();
    if (!rows.empty() && (key < 0 || cells[key] != rows.front()[key])) break;
    rows.push_back(std::move(cells));
  }
  if (rows.empty()) {
    error = "the CSV has no rows";
    return false;
  }
  const int group = layout.groupColumn();
  mode = group >= 0 && !rows.front()[group].empty() ? rows.front()[group] : defaultMode;
  if (!dateColumn.empty()) {
    const std::vector<std::string>& header = layout.header();
    const auto column = std::find(header.begin(), header.end(), dateColumn);
    if (column == header.end()) {
      error = "--date-column " + dateColumn + " is no column of the CSV header";
      return false;
    }
    date = rows.front()[static_cast<size_t>(column - header.begin())];
  }
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("Group");
  writer.String(mode.c_str());
  writer.Key("Spell");
  writer.StartObject();
  if (layout.spellKeyColumn() >= 0 && !rows.front()[layout.spellKeyColumn()].empty()) {
    writer.Key("Id");
    writer.String(rows.front()[layout.spellKeyColumn()].c_str());
  }
  writer.Key("Episodes");
  writer.StartArray();
  host::CsvEpisodeWriter episodes;
  for (size_t i = 0; i < rows.size(); ++i) episodes.write(writer, layout, rows[i], i + 1);
  writer.EndArray();
  writer.EndObject();
  writer.EndObject();
  request.assign(buffer.GetString(), buffer.GetSize());
  return true;
}

void PrintIndented(const rapidjson::Value& document) {
  rapidjson::OStreamWrapper out(std::cout);
  rapidjson::PrettyWriter<rapidjson::OStreamWrapper> writer(out);
  writer.SetIndent(' ', 2);
  document.Accept(writer);
  std::cout << "\n";
}

// Pricing one request with `tariffs`, each component explained.
std::unique_ptr<host::RecordPricing> PricingOf(const host::TariffSet& tariffs,
                                               const std::string& dateColumn) {
  host::PricingOptions options;
  options.dateItem = dateColumn;
  options.explained = true;
  return std::make_unique<host::RecordPricing>(std::vector<const host::TariffSet*>{&tariffs},
                                               options);
}

// The price as the tree after the path shows it: the setting, the date and
// the provider, then each component's arithmetic, or each reason there is no
// price, and the total.
std::string PriceTree(const host::PriceResult& price, const host::TariffManifest& manifest) {
  std::vector<std::string> lines;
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
  lines.push_back(price.total
                      ? "total " + price.total->grouped(manifest.decimals) + " " + manifest.currency
                      : std::string("no total"));
  std::string tree = "Price (" + manifest.name + ")\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    tree += (i + 1 < lines.size() ? "├─ " : "└─ ") + lines[i] + "\n";
  }
  return tree;
}

ExitStatus RunExplain(const ExplainOptions& options) {
  const CommandMessages messages("talvik explain");
  std::string text, error;
  if (!ReadAll(options.input, text, error))
    return messages.fail(ExitStatus::kInputOutputFailed, error);
  const std::vector<std::string> lines = Lines(text);
  if (lines.empty()) return messages.fail(ExitStatus::kProblemsFound, "the input holds no request");

  std::string request, mode, date;
  if (lines.front().find_first_not_of(" \t") != std::string::npos &&
      lines.front()[lines.front().find_first_not_of(" \t")] == '{') {
    request = lines.size() == 1 ? lines.front() : text;
    rapidjson::Document parsed;
    parsed.Parse(request.c_str());
    if (parsed.IsObject() && parsed.HasMember("Group") && parsed["Group"].IsString()) {
      mode = parsed["Group"].GetString();
    }
  } else if (!CsvRequest(lines, options.mode, messages, request, mode, error, options.dateColumn,
                         date)) {
    return messages.fail(
        error.starts_with("--date-column") ? ExitStatus::kUsage : ExitStatus::kProblemsFound,
        error);
  }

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
  std::vector<std::unique_ptr<host::TariffSet>> tariffs;
  if (const ExitStatus status =
          LoadTariffSets(options.tariffs, options.dateColumn, messages, tariffs);
      status != ExitStatus::kSuccess) {
    return status;
  }
  host::TableSet& tables = *sets.front();
  host::CodeDescriptions descriptions;
  const std::string descriptionsFile =
      host::DescriptionsFile(options.descriptions, tables.directory());
  if (!descriptionsFile.empty()) {
    for (const std::string& problem : descriptions.load(descriptionsFile)) {
      messages.warn(problem);
    }
  }

  host::ResponseBuffer buffer(tables.processor(), true);
  std::unique_ptr<host::RecordPricing> pricing;
  std::string response;
  if (tariffs.empty()) {
    response = buffer.process(request.c_str());
  } else {
    pricing = PricingOf(*tariffs.front(), options.dateColumn);
    const std::string_view asked = buffer.process(pricing->ask(request));
    const host::RecordPricing::Response written =
        pricing->price(request, asked, pricing->stayAdded(), date);
    response.assign(written.before);
    response.append(written.after);
    if (options.json) host::AddPriceMember(response, pricing->result(), pricing->manifest());
  }
  rapidjson::Document document;
  document.Parse(response.c_str());
  if (options.json) {
    PrintIndented(document);
  } else {
    std::cout << host::RenderExplainTree(document, mode, descriptions);
    if (pricing) std::cout << "\n" << PriceTree(pricing->result(), pricing->manifest());
  }
  std::cout.flush();
  if (!std::cout)
    return messages.fail(ExitStatus::kInputOutputFailed, "the output could not be written");
  return document.IsObject() && document.HasMember("Episodes") ? ExitStatus::kSuccess
                                                               : ExitStatus::kProblemsFound;
}

}  // namespace

void AddExplainCommand(CLI::App& app, ExitStatus& status) {
  auto options = std::make_shared<ExplainOptions>();
  CLI::App* command =
      app.add_subcommand("explain", "Group one request and show why it got its HRG, as a tree");
  command->add_option("input", options->input,
                      "Request file, JSON or CSV (default: standard input)");
  AddTablesOption(*command, options->tables);
  AddAllowDamagedTablesOption(*command, options->allowDamagedTables, "Explain");
  command->add_option("--descriptions", options->descriptions,
                      "CSV of code and description for HRGs and flags (default: the table "
                      "directory's Descriptions.csv, when there is one)");
  command->add_option("--mode", options->mode,
                      "Grouping method of a CSV spell without a Group cell (default APC)");
  command->add_flag("--json", options->json,
                    "Print the explained response as JSON instead of the tree");
  AddPricingOptions(*command, options->tariffs, options->dateColumn,
                    "Price the request with the tariff set in DIR and show the breakdown after "
                    "the path (see docs/tariffs.md)");
  command->footer(kFooter);
  command->callback([options, &status] { status = RunExplain(*options); });
}

}  // namespace talvik::cli
