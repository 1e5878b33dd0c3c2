// talvik tables: maintains reference-data table sets. `build` enciphers plain
// sources into a set, `dump` deciphers one file to standard output, and `check`
// prepares a set and reports what did not load.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "host/tables/preparation_report.h"
#include "host/tables/table_location.h"
#include "host/tables/table_set.h"
#include "refdata/blowfish.h"
#include "refdata/reference_data.h"
#include "refdata/table_key.h"
#include "refdata/table_layout.h"
#include "refdata/table_set_builder.h"

namespace talvik::cli {
namespace {

// Shared by the three subcommands, each of which fills its own part: build the source and output,
// dump the file, check the directory. The rest stays empty.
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
  2  the command was used wrongly
  4  the deciphered text could not be written (dump))";

// The builder reports failure by throwing, and this is where the exception becomes a message and
// an exit status. The line on standard output is printed only when the whole build has returned.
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

// The enciphering pads the text, which ends with a line break, with spaces to
// a whole block: they are no part of the table and are dropped, so that a
// dump builds back into the same file.
std::string_view WithoutPadding(std::string_view lastBlock) {
  // Only a tail made of nothing but spaces after the last line break counts as padding: "ab,c\n
  // " becomes "ab,c\n". A block with no line break, or with other characters after it, comes back
  // unchanged, so real text is not cut. An empty block stays empty.
  const size_t lineEnd = lastBlock.rfind('\n');
  if (lineEnd == std::string_view::npos) return lastBlock;
  const std::string_view tail = lastBlock.substr(lineEnd + 1);
  if (tail.find_first_not_of(' ') != std::string_view::npos) return lastBlock;
  return lastBlock.substr(0, lineEnd + 1);
}

// Deciphers the file piece by piece in a fixed buffer, so its size does not matter to memory. Text
// is written as it is deciphered, which means that some output may already be out when one of the
// errors at the end is reported.
ExitStatus RunDump(const TablesOptions& options) {
  using enum ExitStatus;
  std::ifstream in(options.file, std::ios::binary);
  if (!in) {
    std::cerr << "talvik tables dump: cannot open " << options.file << "\n";
    return kProblemsFound;
  }
  Blowfish cipher;
  cipher.setKey(kTableKey);
  // A Blowfish block is 8 bytes, so 4096 holds 512 whole blocks and no block is split between two
  // reads. A different size must stay a multiple of the block size.
  std::string chunk(4096, '\0');
  // The last block is held back until the end, where its padding is dropped.
  std::string held;
  uint64_t total = 0;
  for (;;) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The last read usually falls short and sets the stream's fail state, yet its bytes are valid;
    // the count, not the state, tells how many there are and when to stop.
    const auto got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    total += got;
    auto* bytes = reinterpret_cast<uint8_t*>(chunk.data());
    cipher.decipherBuffer(bytes, bytes, got);
    held.append(chunk.data(), got);
    // Writes all but the last 8 bytes. After a first read of 4096 it writes 4088 and keeps 8; a
    // second read of 16 makes 24, of which 16 are written and 8 kept. The minimum covers a file
    // shorter than one block, where nothing is written yet.
    const size_t keep = std::min(held.size(), Blowfish::kBlockSize);
    std::cout.write(held.data(), static_cast<std::streamsize>(held.size() - keep));
    held.erase(0, held.size() - keep);
  }
  std::cout << WithoutPadding(held);
  std::cout.flush();
  // Tested before the length, because a read that broke off can also leave a total that is no
  // multiple of the block size, and the read error is the real cause.
  if (in.bad()) {
    std::cerr << "talvik tables dump: cannot read " << options.file << "\n";
    return kProblemsFound;
  }
  // A file of 4100 bytes leaves a remainder of 4, so the message names the last 4 bytes. The text
  // has been printed by then, and the status tells the caller not to rely on it.
  if (total % Blowfish::kBlockSize != 0) {
    std::cerr << "talvik tables dump: " << options.file
              << " is not a whole number of cipher blocks; its last "
              << total % Blowfish::kBlockSize << " bytes are garbage\n";
    return kProblemsFound;
  }
  if (!std::cout) {
    std::cerr << "talvik tables dump: cannot write to standard output"
              << (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()) << "\n";
    return kInputOutputFailed;
  }
  return kSuccess;
}

// Chooses what to count by the table's name, since each kind of table is kept in a different
// structure of ReferenceData. The names must match those in the layouts exactly; one that matches
// none falls through to the count of codes at the end.
std::string Summary(const ReferenceData& data, const TableLayout& layout) {
  size_t entries = 0;
  size_t groups = 0;
  const std::string name(layout.name);
  if (name == "ValidationLists") {
    // The outer size counts the lists and the loop adds up their codes: two lists of 3 and 5 codes
    // give "2 lists, 8 codes".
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
    // Triggers are nested by hierarchy, item and value, and each value holds groups of rows. One
    // hierarchy with a single value that has two groups of 2 and 3 rows gives "1 hierarchies, 2
    // groups, 5 rows".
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

// Gathers problems from two sources, the scan of the files and the report of the preparation, and
// passes only when the set prepared and neither found one. Findings go to standard output because
// they are the result of this command.
ExitStatus RunCheck(const TablesOptions& options) {
  const std::string prefix = host::TablesPrefix(options.directory);
  host::TableSet tables(prefix);
  const bool prepared = tables.prepare();
  // Scans the files even when the preparation failed, so that one run names the faulty files as
  // well as the modes that are missing.
  std::vector<host::TableFileProblem> problems = host::ScanTableSet(prefix);
  for (host::TableFileProblem& problem : host::IncompleteModeProblems(tables.report(), prefix)) {
    problems.push_back(std::move(problem));
  }
  const bool damaged = !problems.empty();
  for (const host::TableFileProblem& file : problems) {
    std::cout << file.path << ": " << file.problem << "\n";
  }
  if (!prepared) std::cout << host::DescribePreparation(tables.report(), prefix) << "\n";
  // Either condition fails the check: a set can prepare and still have a problem file. The counts
  // below are skipped in that case.
  if (!prepared || damaged) {
    std::cout << "check failed: " << prefix << "\n";
    return ExitStatus::kProblemsFound;
  }
  // Reads the tables again into a ReferenceData of its own, just for the counts per file.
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
  // Exactly one of build, dump and check must be named; a bare "talvik tables" is a usage error.
  tables->require_subcommand(1);

  // The two positional arguments are filled in the order they are added, so swapping the
  // add_option calls would swap source and output on the command line.
  CLI::App* build = tables->add_subcommand(
      "build",
      "Encipher plain sources (SRC_DIR/<Table>.csv, or SRC_DIR/<Table>/*.csv chapters each "
      "starting with a header line) into OUT_DIR/<Table>.csv.enc");
  build->add_option("SRC_DIR", options->source, "Folder of plain table sources")->required();
  build->add_option("OUT_DIR", options->output, "Folder for the enciphered set")->required();
  build->callback([options, &status] { status = RunBuild(*options); });

  CLI::App* dump = tables->add_subcommand(
      "dump",
      "Decipher one table file to standard output, as the plain text it was built from (tables "
      "build takes it back as SRC_DIR/<Table>.csv)");
  dump->add_option("FILE", options->file, "An enciphered table file")->required();
  dump->callback([options, &status] { status = RunDump(*options); });

  CLI::App* check = tables->add_subcommand(
      "check",
      "Prepare the grouper with a table set and report what did not load (exit status 1 when "
      "anything failed)");
  check->add_option("DIR", options->directory, "Folder of the six enciphered tables")->required();
  // Each of the three callbacks holds a share of the same options object, which keeps it alive
  // after this function returns.
  check->callback([options, &status] { status = RunCheck(*options); });
}

}  // namespace talvik::cli
