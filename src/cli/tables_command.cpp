// talvik tables: maintains reference-data table sets. `build` enciphers plain
// sources into a set, `dump` deciphers one file to standard output, and `check`
// prepares a set and reports what did not load.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/preparation_report.h"
#include "cli/table_location.h"
#include "cli/table_set.h"
#include "refdata/blowfish.h"
#include "refdata/reference_data.h"
#include "refdata/table_key.h"
#include "refdata/table_layout.h"
#include "refdata/table_scan.h"
#include "refdata/table_set_builder.h"

namespace talvik::cli {
namespace {

struct TablesOptions {
  std::string source;
  std::string output;
  std::string file;
  std::string directory;
};

const char kFooter[] = R"(Exit status
  0  done: the set was built, the file deciphered, or the check passed
  1  the set could not be built, the file could not be read or deciphered
     whole, or the check found a problem (each is named)
  2  the command was used wrongly)";

ExitStatus RunBuild(const TablesOptions& options) {
  try {
    BuildTableSet(options.source, options.output, kTableKey);
  } catch (const std::exception& e) {
    std::cerr << "talvik tables build: " << e.what() << "\n";
    return ExitStatus::kProblemsFound;
  }
  std::cout << "built " << kTableLayouts.size() << " tables into " << options.output << "\n";
  return ExitStatus::kSuccess;
}

ExitStatus RunDump(const TablesOptions& options) {
  using enum ExitStatus;
  std::ifstream in(options.file, std::ios::binary);
  if (!in) {
    std::cerr << "talvik tables dump: cannot open " << options.file << "\n";
    return kProblemsFound;
  }
  Blowfish cipher;
  cipher.setKey(kTableKey);
  std::string chunk(4096, '\0');
  uint64_t total = 0;
  for (;;) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    total += got;
    auto* bytes = reinterpret_cast<uint8_t*>(chunk.data());
    cipher.decipherBuffer(bytes, bytes, got);
    std::cout.write(chunk.data(), static_cast<std::streamsize>(got));
  }
  std::cout.flush();
  if (in.bad()) {
    std::cerr << "talvik tables dump: cannot read " << options.file << "\n";
    return kProblemsFound;
  }
  if (total % Blowfish::kBlockSize != 0) {
    std::cerr << "talvik tables dump: " << options.file
              << " is not a whole number of cipher blocks; its last "
              << total % Blowfish::kBlockSize << " bytes are garbage\n";
    return kProblemsFound;
  }
  return std::cout ? kSuccess : kProblemsFound;
}

// One line about a file that cannot be opened or loads only in part; empty
// when it loads whole.
std::string DescribeDamage(const TableScan& scan, const TableLayout& layout) {
  if (!scan.opened) return "cannot be opened";
  if (scan.clean()) return "";
  if (!scan.wholeBlocks()) {
    return "is not a whole number of cipher blocks (" + std::to_string(scan.fileSize) +
           " bytes): truncated or damaged";
  }
  const std::string expected =
      std::to_string(layout.fieldCount) + (layout.moreFieldsAllowed ? " or more" : "");
  const int64_t ignored = scan.records - scan.loadable - 1;
  return "record " + std::to_string(scan.loadable + 1) + " has " +
         std::to_string(scan.stopFieldCount) + " fields where " + expected +
         " are expected; loading stops there" +
         (ignored > 0 ? " and " + std::to_string(ignored) + " later records are ignored" : "") +
         " (damaged, truncated or enciphered with another key?)";
}

std::string Summary(const ReferenceData& data, const TableLayout& layout) {
  size_t entries = 0;
  size_t groups = 0;
  const std::string name(layout.name);
  if (name == "ValidationLists") {
    for (const auto& [list, codes] : data.validationLists()) entries += codes.size();
    return std::to_string(data.validationLists().size()) + " lists, " + std::to_string(entries) +
           " codes";
  }
  if (name == "Lists") {
    for (const auto& [list, codes] : data.lists()) entries += codes.size();
    return std::to_string(data.lists().size()) + " lists, " + std::to_string(entries) + " codes";
  }
  if (name == "RuleDefs") {
    for (const auto& [set, rules] : data.ruleSets()) entries += rules.size();
    return std::to_string(data.ruleSets().size()) + " rule sets, " + std::to_string(entries) +
           " rules";
  }
  if (name == "TriggerAndRulesToHrg") {
    for (const auto& [hierarchy, items] : data.triggers()) {
      for (const auto& [item, values] : items) {
        for (const auto& [value, valueGroups] : values) {
          groups += valueGroups.size();
          for (const TriggerGroup& group : valueGroups) entries += group.rows.size();
        }
      }
    }
    return std::to_string(data.triggers().size()) + " hierarchies, " + std::to_string(groups) +
           " groups, " + std::to_string(entries) + " rows";
  }
  if (name == "Combination") {
    for (const auto& [code, rows] : data.combinations()) entries += rows.size();
    return std::to_string(data.combinations().size()) + " codes, " + std::to_string(entries) +
           " rows";
  }
  return std::to_string(data.codes().size()) + " codes";
}

ExitStatus RunCheck(const TablesOptions& options) {
  const std::string prefix = TablesPrefix(options.directory);
  TableSet tables(prefix);
  const bool prepared = tables.prepare();
  bool damaged = false;
  for (const TableLayout& layout : kTableLayouts) {
    const std::string path = prefix + std::string(layout.fileName);
    const std::string damage = DescribeDamage(ScanTable(path, layout, kTableKey), layout);
    if (!damage.empty()) {
      damaged = true;
      std::cout << path << ": " << damage << "\n";
    }
  }
  if (!prepared) std::cout << DescribePreparation(tables.report(), prefix) << "\n";
  if (!prepared || damaged) {
    std::cout << "check failed: " << prefix << "\n";
    return ExitStatus::kProblemsFound;
  }
  ReferenceData data;
  data.load(prefix);
  for (const TableLayout& layout : kTableLayouts) {
    std::cout << layout.fileName << ": " << Summary(data, layout) << "\n";
  }
  std::cout << "all tables loaded and every mode prepared\n";
  return ExitStatus::kSuccess;
}

}  // namespace

void AddTablesCommand(CLI::App& app, ExitStatus& status) {
  auto options = std::make_shared<TablesOptions>();
  CLI::App* tables = app.add_subcommand("tables", "Build, inspect and check reference-data sets");
  tables->footer(kFooter);
  tables->require_subcommand(1);

  CLI::App* build = tables->add_subcommand(
      "build",
      "Encipher plain sources (SRC_DIR/<Table>.csv, or SRC_DIR/<Table>/*.csv chapters each "
      "starting with a header line) into OUT_DIR/<Table>.csv.enc");
  build->add_option("SRC_DIR", options->source, "Folder of plain table sources")->required();
  build->add_option("OUT_DIR", options->output, "Folder for the enciphered set")->required();
  build->callback([options, &status] { status = RunBuild(*options); });

  CLI::App* dump = tables->add_subcommand("dump", "Decipher one table file to standard output");
  dump->add_option("FILE", options->file, "An enciphered table file")->required();
  dump->callback([options, &status] { status = RunDump(*options); });

  CLI::App* check = tables->add_subcommand(
      "check",
      "Prepare the grouper with a table set and report what did not load (exit status 1 when "
      "anything failed)");
  check->add_option("DIR", options->directory, "Folder of the six enciphered tables")->required();
  check->callback([options, &status] { status = RunCheck(*options); });
}

}  // namespace talvik::cli
