// talvik explain: one request, grouped and shown as a tree in the terminal, the
// result first and then the path that led to it: the table rows that fired and
// their rules, each chapter's candidate, what became of each code, the values
// worked out and the reason behind an error group.
#include <rapidjson/document.h>
#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/prettywriter.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "host/csv/csv_episode_writer.h"
#include "host/csv/csv_input_layout.h"
#include "host/explain/code_descriptions.h"
#include "host/explain/explain_tree.h"
#include "host/io/input_file.h"
#include "host/tables/preparation_report.h"
#include "host/tables/response_buffer.h"
#include "host/tables/table_location.h"
#include "host/tables/table_set.h"

namespace talvik::cli {

namespace {

struct ExplainOptions {
  std::string input = "-";
  std::string tables;
  std::string descriptions;
  std::string mode = "APC";
  bool json = false;
  bool allowDamagedTables = false;
};

const char kFooter[] = R"(Input
  One request: a JSON request as CS_Process takes it, or CSV (a header of data
  item names, then the rows of one spell, read as talvik group reads them; only
  the first spell is explained). Gzip input is expanded.

Descriptions
  HRG and flag codes are shown with their words from a CSV of code and
  description (--descriptions), by default the Descriptions.csv of the table
  directory when it has one (the demonstration tables do).

Exit status
  0  the request was grouped and explained (error groups are results)
  1  the request was not understood
  3  the tables did not prepare or are damaged (--allow-damaged-tables)
  4  the input could not be read or the output written)";

ExitStatus Fail(ExitStatus status, const std::string& message) {
  std::cerr << "talvik explain: " << message << "\n";
  return status;
}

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
// the header or a row of that spell cannot be read.
bool CsvRequest(const std::vector<std::string>& lines, const std::string& defaultMode,
                std::string& request, std::string& mode, std::string& error) {
  host::CsvInputLayout layout;
  std::vector<std::string> notes;
  if (lines.empty() || !layout.build(lines.front(), host::CsvInputOptions(), error, notes)) {
    if (error.empty()) error = "the CSV has no header";
    return false;
  }
  for (const std::string& note : notes) std::cerr << "talvik explain: note: " << note << "\n";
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

ExitStatus RunExplain(const ExplainOptions& options) {
  std::string text, error;
  if (!ReadAll(options.input, text, error)) return Fail(ExitStatus::kInputOutputFailed, error);
  const std::vector<std::string> lines = Lines(text);
  if (lines.empty()) return Fail(ExitStatus::kProblemsFound, "the input holds no request");

  std::string request, mode;
  if (lines.front().find_first_not_of(" \t") != std::string::npos &&
      lines.front()[lines.front().find_first_not_of(" \t")] == '{') {
    request = lines.size() == 1 ? lines.front() : text;
    rapidjson::Document parsed;
    parsed.Parse(request.c_str());
    if (parsed.IsObject() && parsed.HasMember("Group") && parsed["Group"].IsString()) {
      mode = parsed["Group"].GetString();
    }
  } else if (!CsvRequest(lines, options.mode, request, mode, error)) {
    return Fail(ExitStatus::kProblemsFound, error);
  }

  const std::string prefix = host::TablesPrefix(options.tables);
  host::TableSet tables(prefix);
  const host::CheckedPreparation preparation =
      host::PrepareChecked(tables, options.allowDamagedTables);
  if (preparation.verdict != host::PreparationVerdict::kReady) {
    return Fail(ExitStatus::kTablesFailed, preparation.message);
  }
  if (!preparation.message.empty())
    std::cerr << "talvik explain: warning: " << preparation.message << "\n";
  host::CodeDescriptions descriptions;
  const std::string descriptionsFile = host::DescriptionsFile(options.descriptions, prefix);
  if (!descriptionsFile.empty()) {
    for (const std::string& problem : descriptions.load(descriptionsFile)) {
      std::cerr << "talvik explain: warning: " << problem << "\n";
    }
  }

  host::ResponseBuffer buffer(tables.processor(), true);
  const std::string response(buffer.process(request.c_str()));
  rapidjson::Document document;
  document.Parse(response.c_str());
  if (options.json) {
    PrintIndented(document);
  } else {
    std::cout << host::RenderExplainTree(document, mode, descriptions);
  }
  std::cout.flush();
  if (!std::cout) return Fail(ExitStatus::kInputOutputFailed, "the output could not be written");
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
  command->add_option("--tables", options->tables,
                      "Reference-data directory (default: the demonstration tables)");
  command->add_option("--descriptions", options->descriptions,
                      "CSV of code and description for HRGs and flags (default: the table "
                      "directory's Descriptions.csv, when there is one)");
  command->add_option("--mode", options->mode,
                      "Grouping method of a CSV spell without a Group cell (default APC)");
  command->add_flag("--json", options->json,
                    "Print the explained response as JSON instead of the tree");
  command->add_flag(host::kAllowDamagedTablesOption, options->allowDamagedTables,
                    "Explain with tables that are cut short or damaged all the same");
  command->footer(kFooter);
  command->callback([options, &status] { status = RunExplain(*options); });
}

}  // namespace talvik::cli
