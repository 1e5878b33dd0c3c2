/*
 * Turns command-line options into a PreparedInput, then builds from it the splitter, output
 * layout, pricing and groupers of a run. PrepareInput takes the steps in order and stops at the
 * first that does not return kSuccess, after the reason was given through CommandMessages. The
 * order matters: the option checks make the separator usable, and the first table set yields the
 * catalog that --mode and the CSV header are read against. The PreparedInput must outlive what is
 * built from it, as spellLayout() hands out a pointer to its layout and the splitter reads through
 * its lines.
 */
#include "cli/prepared_input.h"

#include <rapidjson/document.h>

#include <algorithm>

#include "host/batch/batch.h"
#include "host/batch/csv_grouper.h"
#include "host/batch/json_lines_grouper.h"
#include "host/csv/csv_codec.h"
#include "host/csv/csv_header.h"
#include "host/io/gzip_member.h"
#include "host/io/output_file.h"
#include "host/tables/preparation_report.h"
#include "host/tables/table_location.h"
#include "model/data_item_dictionary.h"

namespace talvik::cli {

namespace {

using enum ExitStatus;

constexpr size_t kBatchTargetBytes = 256 * 1024;

constexpr std::string_view kCsvFormatHint =
    "(for CSV from standard input or a file not named .csv, give --format csv)";

// The name is taken by value because the gzip ending is cut off first: "a.csv.gz" is judged as
// "a.csv". The match is case-sensitive, and a bare ".csv" does not count.
bool IsCsvName(std::string name) {
  if (host::IsGzipName(name)) name.resize(name.size() - 3);
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0;
}

// The options that need no file and no table: whether the input is CSV, or
// the usage error.
ExitStatus CheckOptions(const InputOptions& options, const std::vector<std::string>& alsoRead,
                        const CommandMessages& messages, bool& csv) {
  // Without --format only the name decides, so standard input ("-") is taken for JSON lines.
  if (options.format.empty()) {
    csv = IsCsvName(options.input);
  } else if (options.format == "csv" || options.format == "json" || options.format == "jsonl") {
    csv = options.format == "csv";
  } else {
    return messages.fail(kUsage, "unknown --format \"" + options.format + "\" (json or csv)");
  }
  if (options.jobs < 0)
    return messages.fail(kUsage, "--jobs must be 1 or more (0: one per core but one)");
  // The size test also refuses an empty value and a character of several bytes in UTF-8.
  // CsvReading and PrepareInput take separator[0] on the strength of it.
  if (options.separator.size() != 1 || options.separator == "\"" || options.separator == "\n" ||
      options.separator == ";") {
    return messages.fail(
        kUsage, "--separator must be one character other than a quote, \";\" or a line break");
  }
  // The hint about --format is added only when the format was guessed; a user who gave --format
  // json does not need it.
  if (!csv && !options.mode.empty()) {
    return messages.fail(kUsage,
                         "--mode is for CSV input; JSON requests name their method in \"Group\"" +
                             (options.format.empty() ? " " + std::string(kCsvFormatHint) : ""));
  }
  if (!csv && !options.lineColumn.empty()) {
    return messages.fail(kUsage,
                         "--line-column is for CSV input; JSON lines are written in "
                         "input order, one for each line");
  }
  if (host::SameFile(options.input, options.output)) {
    return messages.fail(kUsage, "the output would overwrite the input " + options.input);
  }
  for (const std::string& read : alsoRead) {
    if (host::SameFile(read, options.output)) {
      return messages.fail(kUsage, "the output would overwrite the input " + read);
    }
  }
  return kSuccess;
}

// Needs options that passed CheckOptions, for separator[0]. The result points at the catalog,
// which must outlive it. For "all" the carry field keeps its default.
host::CsvInputOptions CsvReading(const InputOptions& options, const host::ModeCatalog& catalog) {
  host::CsvInputOptions csv;
  csv.catalog = &catalog;
  csv.mode = options.mode;
  csv.explained = options.explain;
  csv.separator = options.separator[0];
  csv.spellKey = options.spellKey;
  csv.spellKeyRequired = options.spellKeyGiven;
  csv.episodeKey = options.episodeKey;
  csv.trim = !options.noTrim;
  csv.lineColumn = options.lineColumn;
  if (options.keepColumns == "none") {
    csv.carry = host::CsvInputOptions::Carry::kNone;
  } else if (options.keepColumns != "all") {
    csv.carry = host::CsvInputOptions::Carry::kNamed;
    // Empty names are skipped: "A,,B" gives A from 0 to 1, nothing at 2, then B from 3 to 4, and
    // begin becomes 5, past the size of 4, which ends the loop. Blanks are not trimmed, so "A, B"
    // names " B".
    for (size_t begin = 0; begin <= options.keepColumns.size();) {
      size_t end = options.keepColumns.find(',', begin);
      if (end == std::string::npos) end = options.keepColumns.size();
      if (end > begin) csv.carried.push_back(options.keepColumns.substr(begin, end - begin));
      begin = end + 1;
    }
  }
  return csv;
}

ExitStatus ReadHeader(const InputOptions& options, const CommandMessages& messages,
                      PreparedInput& prepared) {
  std::string error;
  // The header is taken from the same reader the batches use later, so this must run once, before
  // any batch is split.
  switch (host::ReadCsvHeader(
      *prepared.lines, *prepared.input, CsvReading(options, prepared.catalog), prepared.catalog,
      prepared.onlyMode != nullptr, prepared.layout, prepared.notes, error)) {
    case host::CsvHeaderOutcome::kRead:
      return kSuccess;
    // No header is not an error: the run goes on with nothing to group, and csvOutputLayout gives
    // no rows.
    case host::CsvHeaderOutcome::kEmpty:
      prepared.empty = true;
      return kSuccess;
    case host::CsvHeaderOutcome::kUnusable:
      return messages.fail(kUsage, error);
    // Leaves the switch for the return below, so a read failure ends with another status than an
    // unusable header.
    case host::CsvHeaderOutcome::kInputFailed:
      break;
  }
  return messages.fail(kInputOutputFailed, error);
}

// The column of the CSV header that --date-column names, which need be no
// data item: a cell of it reaches pricing whether or not it reaches the
// request.
ExitStatus FindDateColumn(const std::string& name, const CommandMessages& messages,
                          PreparedInput& prepared) {
  // The comparison is exact, and the first of several equal names wins. The index counts from 0:
  // in a header A,B,Date the name Date gives 2.
  const std::vector<std::string>& header = prepared.layout.header();
  const auto found = std::find(header.begin(), header.end(), name);
  if (found == header.end()) {
    return messages.fail(kUsage, "--date-column " + name + " is no column of the CSV header");
  }
  prepared.dateColumn = static_cast<int>(found - header.begin());
  return kSuccess;
}

// Whether `line` reads as the header of a CSV extract rather than as JSON
// gone wrong: no JSON at all, and cells split by `separator`, one of them a
// data item or "Group".
bool LooksLikeCsvHeader(std::string_view line, char separator) {
  const size_t start = line.find_first_not_of(" \t");
  // A blank line is no header, and one that opens an object or array is taken for broken JSON.
  if (start == std::string_view::npos || line[start] == '{' || line[start] == '[') return false;
  rapidjson::Document document;
  document.Parse(line.data(), line.size());
  // A line that parses, such as a lone number or quoted string, is JSON and no header.
  if (!document.HasParseError()) return false;
  std::vector<std::string> cells;
  std::string error;
  // A header split with the wrong separator usually stays one cell and so gives no hint.
  if (!host::SplitCsvRow(line, separator, cells, error) || cells.size() < 2) return false;
  return std::any_of(cells.begin(), cells.end(), [&](std::string cell) {
    const size_t first = cell.find_first_not_of(" \t");
    // The cell is a copy, so it can be trimmed in place. One of blanks only is emptied here; the
    // next line then finds npos, and npos + 1 wraps to 0, which erases nothing.
    cell.erase(0, first == std::string::npos ? cell.size() : first);
    cell.erase(cell.find_last_not_of(" \t") + 1);
    return KindOf(cell) != kNotInDictionary || cell == "Group";
  });
}

}  // namespace

std::string PreparedInput::csvHint(const host::Batch& batch) const {
  if (csv || !formatGuessed || batch.firstLine != 1) return "";
  if (std::find(batch.oversizedLines.begin(), batch.oversizedLines.end(), 1u) !=
      batch.oversizedLines.end()) {
    return "";
  }
  // Without a line break find returns npos, and substr then takes the whole text.
  const std::string_view first = std::string_view(batch.text).substr(0, batch.text.find('\n'));
  return LooksLikeCsvHeader(first, separator) ? std::string(kCsvFormatHint) : "";
}

host::BatchSplitter PreparedInput::batches() {
  return host::BatchSplitter(*lines, spellLayout(), kBatchTargetBytes);
}

std::optional<host::CsvOutputLayout> PreparedInput::csvOutputLayout(bool explain,
                                                                    bool priced) const {
  if (!csv || empty) return std::nullopt;
  // Without a Group column all rows are grouped by --mode, so its method is passed on. With one
  // the method can differ from row to row, and null is passed instead.
  host::CsvOutputLayout rows(layout, catalog, layout.groupColumn() < 0 ? onlyMode : nullptr,
                             explain);
  if (priced) rows.addPriceColumns();
  return rows;
}

// The sets are plain pointers that stay the caller's. An empty dateItem means that no
// --date-column was given.
std::unique_ptr<host::RecordPricing> PreparedInput::pricing(
    const std::vector<const host::TariffSet*>& sets, bool explain, bool written) const {
  host::PricingOptions options;
  options.dateItem = dateItem;
  options.explained = explain;
  return std::make_unique<host::RecordPricing>(sets, options, written);
}

std::unique_ptr<host::BatchGrouper> PreparedInput::grouper(
    host::TableSet& set, const std::optional<host::CsvOutputLayout>& rows, bool explain,
    host::RecordPricing* pricing) const {
  // The presence of rows, not the csv flag, picks the grouper, so callers should pass what
  // csvOutputLayout returned. The pricing stays the caller's and must live as long as the grouper
  // uses it.
  if (rows) {
    auto grouper = std::make_unique<host::CsvGrouper>(set.processor(), layout, *rows, catalog, mode,
                                                      host::kMaxLineBytes);
    grouper->priceWith(pricing, dateColumn);
    return grouper;
  }
  auto grouper = std::make_unique<host::JsonLinesGrouper>(set.processor(), catalog,
                                                          host::kMaxLineBytes, explain);
  grouper->priceWith(pricing);
  return grouper;
}

ExitStatus LoadTariffSets(const std::vector<std::string>& dirs, const std::string& dateColumn,
                          const CommandMessages& messages,
                          std::vector<std::unique_ptr<host::TariffSet>>& sets) {
  for (const std::string& dir : dirs) {
    std::vector<host::TariffFault> faults;
    // The result is stored before it is tested, so after kTablesFailed the last entry is null and
    // the sets must not be used.
    sets.push_back(host::TariffSet::load(dir, faults));
    if (!sets.back()) {
      messages.say("the tariff set " + dir + " has " + std::to_string(faults.size()) +
                   (faults.size() == 1 ? " fault" : " faults") + ", so it cannot price:");
      for (const host::TariffFault& fault : faults) messages.say("  " + fault.text());
      return kTablesFailed;
    }
    // With several periods and no date there would be no telling which prices apply to a record.
    if (dateColumn.empty() && !sets.back()->singlePeriod()) {
      return messages.fail(kUsage, "the tariff set " + dir +
                                       " prices several periods: name where each record's "
                                       "activity date is with --date-column");
    }
  }
  return kSuccess;
}

ExitStatus PrepareTableSets(const std::vector<std::string>& dirs, bool allowDamaged,
                            const CommandMessages& messages,
                            std::vector<std::unique_ptr<host::TableSet>>& sets) {
  // No folder becomes one empty name, so on success there is at least one set; PrepareInput relies
  // on that when it takes sets.front().
  const std::vector<std::string> folders = dirs.empty() ? std::vector<std::string>{""} : dirs;
  for (const std::string& dir : folders) {
    sets.push_back(std::make_unique<host::TableSet>(host::TablesPrefix(dir)));
    const host::CheckedPreparation preparation = host::PrepareChecked(*sets.back(), allowDamaged);
    if (preparation.verdict != host::PreparationVerdict::kReady) {
      return messages.fail(kTablesFailed, preparation.message);
    }
    // A set can be ready and still carry a message, which is then a warning and does not stop the
    // run.
    if (!preparation.message.empty()) messages.warn(preparation.message);
  }
  return kSuccess;
}

ExitStatus PrepareInput(const InputOptions& options, const std::vector<std::string>& alsoRead,
                        const CommandMessages& messages, PreparedInput& prepared) {
  ExitStatus status = CheckOptions(options, alsoRead, messages, prepared.csv);
  if (status != kSuccess) return status;
  prepared.formatGuessed = options.format.empty();
  prepared.separator = options.separator[0];
  status = PrepareTableSets(options.tables, options.allowDamagedTables, messages, prepared.sets);
  if (status != kSuccess) return status;
  if (!options.dateColumn.empty() && options.tariffs.empty()) {
    return messages.fail(kUsage,
                         "--date-column says where the activity date is for pricing: "
                         "give --tariffs too");
  }
  status = LoadTariffSets(options.tariffs, options.dateColumn, messages, prepared.tariffs);
  if (status != kSuccess) return status;
  prepared.dateItem = options.dateColumn;
  // Only the first set's schema is read, so with two sets --mode and the CSV header are judged by
  // the first alone.
  host::TableSet& first = *prepared.sets.front();
  if (!prepared.catalog.parse(first.schema())) {
    return messages.fail(kTablesFailed,
                         "the schema of the tables in " + first.directory() + " cannot be read");
  }
  prepared.mode = options.mode;
  if (!options.mode.empty()) {
    prepared.onlyMode = prepared.catalog.find(options.mode);
    if (!prepared.onlyMode) {
      return messages.fail(kUsage, "unknown --mode \"" + options.mode + "\"; the methods are " +
                                       prepared.catalog.names());
    }
  }
  std::string error;
  // Opened after the options, tables and tariffs have passed, so a failure there reads nothing
  // from the input.
  prepared.input = host::InputFile::Open(options.input, error);
  if (!prepared.input) return messages.fail(kInputOutputFailed, error);
  // The reader refers to the input file, which is why PreparedInput declares input before lines:
  // members are destroyed in reverse order.
  prepared.lines = std::make_unique<host::LineReader>(*prepared.input, host::kMaxLineBytes);
  if (!prepared.csv) return kSuccess;
  status = ReadHeader(options, messages, prepared);
  // An empty input has no header to search, so --date-column goes unchecked then. For JSON lines
  // the function has already returned, and the name stays in dateItem for pricing.
  if (status != kSuccess || prepared.empty || options.dateColumn.empty()) return status;
  return FindDateColumn(options.dateColumn, messages, prepared);
}

}  // namespace talvik::cli
