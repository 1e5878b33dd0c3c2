// talvik schema: prints the schema document, which tells a host what every
// grouping mode accepts and returns, after preparing the plug-in with a table set.
#include <rapidjson/document.h>
#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/prettywriter.h>

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/table_location.h"
#include "model/data_item_descriptions.h"
#include "plugin/processor.h"
#include "talvik/talvik.h"

namespace talvik::cli {

namespace {

struct SchemaOptions {
  std::string tables;
  bool compact = false;
  bool describe = false;
};

// What went wrong in the last preparation, for the warning.
void WarnPreparationFailed(const std::string& prefix) {
  std::cerr << "talvik schema: warning: preparing with " << prefix
            << " failed; the schema describes only what could be prepared\n";
  const auto* processor = static_cast<const Processor*>(GetPlugin());
  if (!processor) return;
  const PrepareReport& report = processor->lastPrepare();
  for (const std::string& file : report.missingFiles) {
    std::cerr << "  cannot open " << prefix << file << "\n";
  }
  if (!report.loaderMessage.empty()) std::cerr << "  " << report.loaderMessage << "\n";
  for (const std::string& mode : report.failedModes) {
    std::cerr << "  mode " << mode << " did not prepare\n";
  }
}

std::string Schema() {
  unsigned length = CS_GetSchema(nullptr, 0);
  std::string text(length + 1, '\0');
  unsigned written = CS_GetSchema(text.data(), static_cast<unsigned>(text.size()));
  text.resize(written > 0 ? written - 1 : 0);
  return text;
}

// Indents the document for people, keeping its key order and strings.
void PrintIndented(const std::string& text) {
  rapidjson::Document document;
  document.Parse(text.data(), text.size());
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

// Each data item the modes accept or return, once, with its description and
// the modes that use it.
void PrintDescriptions(const std::string& text) {
  rapidjson::Document document;
  document.Parse(text.data(), text.size());
  struct Item {
    std::string name;
    std::string modes;
  };
  std::vector<Item> items;
  const char* const kLists[] = {"InputSpellFields", "InputEpisodeFields", "OutputSpellFields",
                                "OutputEpisodeFields"};
  if (document.IsObject() && document.HasMember("SpellEpisode")) {
    for (const auto& mode : document["SpellEpisode"]["Modes"].GetArray()) {
      const std::string modeName = mode["Name"].GetString();
      for (const char* list : kLists) {
        for (const auto& field : mode[list].GetArray()) {
          const std::string name = field["Name"].GetString();
          auto it = std::find_if(items.begin(), items.end(),
                                 [&](const Item& item) { return item.name == name; });
          if (it == items.end()) it = items.insert(items.end(), {name, ""});
          if (it->modes.find(modeName) == std::string::npos) {
            it->modes += (it->modes.empty() ? "" : ", ") + modeName;
          }
        }
      }
    }
  }
  size_t width = 0;
  for (const Item& item : items) width = std::max(width, item.name.size());
  for (const Item& item : items) {
    std::cout << std::left << std::setw(static_cast<int>(width) + 2) << item.name
              << DescribeItem(item.name) << " (" << item.modes << ")\n";
  }
}

int RunSchema(const SchemaOptions& options) {
  const std::string prefix = TablesPrefix(options.tables);
  const bool prepared = CS_Prepare(prefix.c_str());
  if (!prepared) WarnPreparationFailed(prefix);
  const std::string text = Schema();
  if (options.describe) {
    PrintDescriptions(text);
  } else if (options.compact) {
    std::cout << text << "\n";
  } else {
    PrintIndented(text);
  }
  std::cout.flush();
  if (!std::cout) return 1;
  return prepared ? 0 : 1;
}

}  // namespace

void AddSchemaCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<SchemaOptions>();
  CLI::App* command = app.add_subcommand(
      "schema",
      "Print what every grouping mode accepts and returns (exit status 1 when the tables did "
      "not prepare; the document is printed all the same)");
  command->add_option("--tables", options->tables,
                      "Reference-data directory (default: the demonstration tables)");
  command->add_flag("--compact", options->compact,
                    "Print the document on one line, exactly as the plug-in writes it");
  command->add_flag("--describe", options->describe,
                    "Instead of the document, list each data item with what it means and the "
                    "modes that use it");
  command->callback([options, &exitCode] { exitCode = RunSchema(*options); });
}

}  // namespace talvik::cli
