// talvik explain: the requests of an input (or the one --line or --id picks),
// each grouped and shown as a tree in the terminal, the result first and then
// the path that led to it: the table rows that fired and their rules, each
// chapter's candidate, what became of each code, the values worked out and the
// reason behind an error group.
#include <rapidjson/document.h>
#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/prettywriter.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_messages.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/input_options.h"
#include "cli/prepared_input.h"
#include "host/explain/code_descriptions.h"
#include "host/explain/explain_requests.h"
#include "host/explain/explain_tree.h"
#include "host/io/input_file.h"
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
  size_t line = 0;
  std::string id;
};

const char kFooter[] = R"(Input
  Requests as CS_Process takes them: one JSON request, or one a line, or CSV (a
  header of data item names, then rows; consecutive rows with one SpellId are a
  spell, read as talvik group reads them). Each is explained in turn, or only
  the one --line or --id picks. Gzip input is expanded.

Descriptions
  HRG and flag codes are shown with their words from a CSV of code and
  description (--descriptions), by default the Descriptions.csv of the table
  directory when it has one (the demonstration tables do).

Exit status
  0  every request was grouped and explained (error groups are results)
  1  a request was not understood or could not be read, or none is picked
  3  the tables did not prepare, or a table file is damaged (see talvik
     tables check; --allow-damaged-tables)
  4  the input could not be read or the output written)";

bool ReadAll(const std::string& path, std::string& text, std::string& error) {
  std::unique_ptr<host::InputFile> file = host::InputFile::Open(path, error);
  if (!file) return false;
  char chunk[65536];
  for (size_t n; (n = file->read(chunk, sizeof chunk)) > 0;) text.append(chunk, n);
  error = file->error();
  return error.empty();
}

void PrintIndented(const rapidjson::Value& document) {
  rapidjson::OStreamWrapper out(std::cout);
  rapidjson::PrettyWriter<rapidjson::OStreamWrapper> writer(out);
  writer.SetIndent(' ', 2);
  document.Accept(writer);
  std::cout << "\n";
}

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
  host::TableSet& tables = *sets.front();
  host::CodeDescriptions descriptions;
  const std::string descriptionsFile =
      host::DescriptionsFile(options.descriptions, tables.directory());
  if (!descriptionsFile.empty()) {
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
    if (request.request.empty()) {
      messages.say(request.problem);
      understood = false;
      continue;
    }
    const std::string response(buffer.process(request.request.c_str()));
    rapidjson::Document document;
    document.Parse(response.c_str());
    if (options.json) {
      PrintIndented(document);
    } else {
      std::cout << host::RenderExplainTree(document, request.mode, descriptions);
    }
    if (several) std::cout << "\n";
    understood = understood && document.IsObject() && document.HasMember("Episodes");
  }
  std::cout.flush();
  if (!std::cout) {
    return messages.fail(ExitStatus::kInputOutputFailed, "the output could not be written");
  }
  return understood ? ExitStatus::kSuccess : ExitStatus::kProblemsFound;
}

}  // namespace

void AddExplainCommand(CLI::App& app, ExitStatus& status) {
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
  command->footer(kFooter);
  command->callback([options, &status] { status = RunExplain(*options); });
}

}  // namespace talvik::cli
