// talvik schema: prints the schema document, which tells a host what every
// grouping mode accepts and returns, after preparing a table set.
#include <rapidjson/document.h>
#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/prettywriter.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "host/explain/item_listing.h"
#include "host/tables/preparation_report.h"
#include "host/tables/table_location.h"
#include "host/tables/table_set.h"

namespace talvik::cli {

namespace {

// Filled in by the option parser and read by RunSchema once parsing is done. When both describe
// and compact are set, describe wins, because RunSchema tests it first.
struct SchemaOptions {
  std::string tables;
  bool compact = false;
  bool describe = false;
  bool allowDamagedTables = false;
};

// Indents the document for people, keeping its key order and strings.
void PrintIndented(const std::string& text) {
  rapidjson::Document document;
  document.Parse(text.data(), text.size());
  // Text that does not parse is passed through as it came, so the reader still gets the document,
  // just without indentation.
  if (document.HasParseError()) {
    std::cout << text << "\n";
    return;
  }
  rapidjson::OStreamWrapper out(std::cout);
  rapidjson::PrettyWriter<rapidjson::OStreamWrapper> writer(out);
  writer.SetIndent(' ', 2);
  document.Accept(writer);
  std::cout << "\n";
}

// Prepares the set, prints what could be described in one of three forms and turns the verdict
// into an exit status. Messages go to standard error, so standard output holds the document or
// listing alone and can be piped.
ExitStatus RunSchema(const SchemaOptions& options) {
  host::TableSet tables(host::TablesPrefix(options.tables));
  const host::CheckedPreparation preparation =
      host::PrepareChecked(tables, options.allowDamagedTables);
  // Damage ends the command before anything reaches standard output. Another verdict that is not
  // kReady goes on: the schema is still printed, with a warning, and the status becomes
  // kProblemsFound.
  if (preparation.verdict == host::PreparationVerdict::kDamaged) {
    std::cerr << "talvik schema: " << preparation.message << "\n";
    return ExitStatus::kTablesFailed;
  }
  const bool prepared = preparation.verdict == host::PreparationVerdict::kReady;
  if (!preparation.message.empty()) {
    std::cerr << "talvik schema: warning: " << preparation.message << "\n";
  }
  if (!prepared) {
    std::cerr << "talvik schema: warning: the schema describes only what could be prepared\n";
  }
  const std::string text = tables.schema();
  if (options.describe) {
    host::FieldValues values;
    values.load(tables.directory());
    host::WriteItemListing(text, values, std::cout);
  } else if (options.compact) {
    std::cout << text << "\n";
  } else {
    PrintIndented(text);
  }
  // Output may still sit in the stream's buffer, so a full disk or a closed pipe may show only at
  // the flush; testing the stream before it could report success for a document that was not
  // written.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "talvik schema: cannot write to standard output"
              << (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()) << "\n";
    return ExitStatus::kInputOutputFailed;
  }
  return prepared ? ExitStatus::kSuccess : ExitStatus::kProblemsFound;
}

}  // namespace

void AddSchemaCommand(CLI::App& app, ExitStatus& status) {
  // The callback runs after this function has returned, so it holds its own share of the options.
  // status is captured by reference and must outlive the parsing of the command line.
  auto options = std::make_shared<SchemaOptions>();
  CLI::App* command = app.add_subcommand(
      "schema",
      "Print what every grouping mode accepts and returns (exit status 1 when the tables did "
      "not prepare; the document is printed all the same; 3, with nothing printed, when a "
      "table file is damaged)");
  command->add_flag(host::kAllowDamagedTablesOption, options->allowDamagedTables,
                    "Describe tables that are cut short or damaged all the same");
  command->add_option("--tables", options->tables,
                      "Reference-data directory (default: the demonstration tables)");
  command->add_flag("--compact", options->compact,
                    "Print the document on one line, exactly as the plug-in writes it");
  command->add_flag("--describe", options->describe,
                    "Instead of the document, list each data item with what it means, the "
                    "values it takes and the modes that use it");
  command->callback([options, &status] { status = RunSchema(*options); });
}

}  // namespace talvik::cli
