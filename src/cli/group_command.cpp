// talvik group: groups whole extracts, JSON lines or CSV, plain or gzip, on
// every core. The table set is prepared once; worker processes forked after
// that, each with its own copy of it, group batches of whole spells, and the
// results are written in input order.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/interrupt_flag.h"
#include "cli/progress_bar.h"
#include "cli/run_summaries.h"
#include "cli/warning_writer.h"
#include "host/batch/batch_grouper.h"
#include "host/batch/batch_splitter.h"
#include "host/batch/csv_grouper.h"
#include "host/batch/json_lines_grouper.h"
#include "host/batch/worker_pool.h"
#include "host/csv/csv_header.h"
#include "host/csv/csv_input_layout.h"
#include "host/csv/csv_output_layout.h"
#include "host/io/byte_source.h"
#include "host/io/gzip_member.h"
#include "host/io/input_file.h"
#include "host/io/line_reader.h"
#include "host/io/output_file.h"
#include "host/tables/mode_catalog.h"
#include "host/tables/preparation_report.h"
#include "host/tables/table_location.h"
#include "host/tables/table_set.h"

namespace talvik::cli {

namespace {

constexpr size_t kBatchTargetBytes = 256 * 1024;

const char kFooter[] = R"(Input
  JSON lines: one request per line, as CS_Process takes it; each response is
  written as a line. CSV: a header of data item names, then one row per
  episode:
    SpellId    consecutive rows with equal values form a spell (--spell-key);
               the value is the spell's Id. Without it, each row is a spell.
    EpisodeId  the episode's Id (--episode-key; else an "Id" column; else the
               episode's number in its spell, 01, 02, ..., which the output
               shows in an EpisodeId column).
    Group      the method of the spell, from its first row (else --mode).
    any other  an episode data item. List items (Diagnosis, Procedure, CCAC,
               Invest, Treat, ...) take ";"-separated values in one cell, or
               numbered columns such as Diagnosis_1, Diagnosis_2, or both.
               An empty cell is an item not given.
  The format comes from --format, else from the name (.csv, .csv.gz: CSV;
  anything else and standard input: JSON lines). Gzip input is expanded.
  A quoted CSV cell may hold the separator but no line break. Blanks around
  a cell are dropped (--no-trim keeps them). Blank lines are no records.
  Columns that are no data item (patient or provider identifiers, local
  fields) are copied to the output rows unchanged (--keep-columns).

Output
  The same format: JSON lines (bytes of a request that are not UTF-8 become
  U+FFFD), or CSV with the key columns, Group,
  Spell.Success, Spell.<item> for each spell output item, Spell.Errors,
  Success, each episode output item, Errors (lists as ";"-separated
  values), the carried columns and with --explain Spell.Why and Why. A name ending in .gz is written gzip-compressed. Every input record
  has exactly one output record: a record that cannot be grouped (not JSON, a
  row with the wrong number of cells, a line over 8 MiB, a JSON spell of more
  episodes than four times the most any mode expects, no method) is written
  as an error record (Field "INPUT"; an unknown method gets the grouper's own
  "PLUGIN" error) and a warning names its line. A CSV spell that lost a row
  so is not grouped from the rest: each of its rows is an error record
  (Field "INPUT", naming the lost line). A spell of more than 10000
  rows is grouped in parts, with a warning. Should a worker process fail, its
  work is grouped again, spell by spell, and only a spell the grouper cannot
  get through is written as error records.

Exit status
  0  every record was read and grouped (grouping errors in the responses,
     such as UZ01Z, are results, not failures)
  1  some records were written as error records (see the warnings)
  2  the command was used wrongly: options, or a CSV header it cannot use
  3  the tables did not prepare, or a table file is damaged (cut short,
     for instance: see talvik tables check; --allow-damaged-tables)
  4  the input or output failed, or the workers did, or the run was
     interrupted (SIGINT, SIGTERM); the output is incomplete. A named output
     file is written as FILE.<pid>.part and renamed to FILE only at the end;
     an interrupted run leaves the part file and says how many records it
     holds, and so does an input that fails part way; a failed output or
     failed workers remove it)";

struct GroupOptions {
  std::string input = "-";
  std::string output = "-";
  std::string tables;
  std::string format;
  std::string mode;
  std::string spellKey = "SpellId";
  bool spellKeyGiven = false;
  std::string episodeKey = "EpisodeId";
  std::string separator = ",";
  int jobs = 0;
  bool quiet = false;
  bool allowDamagedTables = false;
  std::string keepColumns = "all";
  bool noTrim = false;
  bool explain = false;
};

enum class Format { kJsonLines, kCsv };

ExitStatus Fail(ExitStatus status, const std::string& message) {
  std::cerr << "talvik group: " << message << "\n";
  return status;
}

std::optional<Format> ChooseFormat(const GroupOptions& options, std::string& error) {
  if (!options.format.empty()) {
    if (options.format == "csv") return Format::kCsv;
    if (options.format == "json" || options.format == "jsonl") return Format::kJsonLines;
    error = "unknown --format \"" + options.format + "\" (json or csv)";
    return std::nullopt;
  }
  std::string name = options.input;
  if (host::IsGzipName(name)) name.resize(name.size() - 3);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0) return Format::kCsv;
  return Format::kJsonLines;
}

// Writes results as they come, in order, with their warnings and counts.
class ResultWriter {
 public:
  ResultWriter(host::OutputFile& output, ProgressBar& progress, const host::InputFile& input)
      : output_(output),
        progress_(progress),
        input_(input),
        warnings_("talvik group", "; the summary counts them", progress) {}

  bool deliver(const host::BatchResult& result) {
    if (!result.warnings.empty()) warn(result.warnings);
    stats_.add(result.stats);
    progress_.update(stats_.records, input_.position());
    return output_.write(result.output);
  }

  void warn(std::string_view text) { warnings_.warn(text); }

  const host::GroupStats& stats() const { return stats_; }

 private:
  host::OutputFile& output_;
  ProgressBar& progress_;
  const host::InputFile& input_;
  host::GroupStats stats_;
  WarningWriter warnings_;
};

ExitStatus RunGroup(const GroupOptions& options) {
  using enum ExitStatus;
  const auto started = std::chrono::steady_clock::now();
  std::string error;
  const std::optional<Format> format = ChooseFormat(options, error);
  if (!format) return Fail(kUsage, error);
  if (options.jobs < 0) return Fail(kUsage, "--jobs must be 1 or more (0: one per core)");
  if (options.separator.size() != 1 || options.separator == "\"" || options.separator == "\n" ||
      options.separator == ";") {
    return Fail(kUsage,
                "--separator must be one character other than a quote, \";\" or a line break");
  }
  if (*format == Format::kJsonLines && !options.mode.empty()) {
    return Fail(kUsage, "--mode is for CSV input; JSON requests name their method in \"Group\"" +
                            std::string(options.format.empty()
                                            ? " (for CSV from standard input or a file not named "
                                              ".csv, give --format csv)"
                                            : ""));
  }
  if (host::SameFile(options.input, options.output)) {
    return Fail(kUsage, "the output would overwrite the input " + options.input);
  }
  host::TableSet tables(host::TablesPrefix(options.tables));
  const host::CheckedPreparation preparation =
      host::PrepareChecked(tables, options.allowDamagedTables);
  if (preparation.verdict != host::PreparationVerdict::kReady) {
    return Fail(kTablesFailed, preparation.message);
  }
  if (!preparation.message.empty()) {
    std::cerr << "talvik group: warning: " << preparation.message << "\n";
  }
  host::ModeCatalog catalog;
  if (!catalog.parse(tables.schema())) {
    return Fail(kTablesFailed,
                "the schema of the tables in " + tables.directory() + " cannot be read");
  }
  const host::ModeFields* onlyMode = nullptr;
  if (!options.mode.empty()) {
    onlyMode = catalog.find(options.mode);
    if (!onlyMode) {
      return Fail(kUsage,
                  "unknown --mode \"" + options.mode + "\"; the methods are " + catalog.names());
    }
  }

  std::unique_ptr<host::InputFile> input = host::InputFile::Open(options.input, error);
  if (!input) return Fail(kInputOutputFailed, error);
  host::LineReader lines(*input, host::kMaxLineBytes);

  host::CsvInputLayout layout;
  std::optional<host::CsvOutputLayout> outputLayout;
  std::vector<std::string> notes;
  bool empty = false;
  if (*format == Format::kCsv) {
    host::CsvInputOptions csv;
    csv.separator = options.separator[0];
    csv.spellKey = options.spellKey;
    csv.spellKeyRequired = options.spellKeyGiven;
    csv.episodeKey = options.episodeKey;
    csv.trim = !options.noTrim;
    if (options.keepColumns == "none") {
      csv.carry = host::CsvInputOptions::Carry::kNone;
    } else if (options.keepColumns != "all") {
      csv.carry = host::CsvInputOptions::Carry::kNamed;
      for (size_t begin = 0; begin <= options.keepColumns.size();) {
        size_t end = options.keepColumns.find(',', begin);
        if (end == std::string::npos) end = options.keepColumns.size();
        if (end > begin) csv.carried.push_back(options.keepColumns.substr(begin, end - begin));
        begin = end + 1;
      }
    }
    switch (host::ReadCsvHeader(lines, *input, csv, catalog, onlyMode != nullptr, layout, notes,
                                error)) {
      case host::CsvHeaderOutcome::kRead:
        outputLayout.emplace(layout, catalog, layout.groupColumn() < 0 ? onlyMode : nullptr,
                             options.explain);
        break;
      case host::CsvHeaderOutcome::kEmpty:
        empty = true;
        break;
      case host::CsvHeaderOutcome::kUnusable:
        return Fail(kUsage, error);
      case host::CsvHeaderOutcome::kInputFailed:
        return Fail(kInputOutputFailed, error);
    }
  }

  // From here a signal stops the run between two results, not in the middle.
  InterruptFlag interrupt;
  std::unique_ptr<host::OutputFile> output = host::OutputFile::Open(options.output, error);
  if (!output) return Fail(kInputOutputFailed, error);
  const bool compress = host::IsGzipName(options.output);
  ProgressBar progress(!options.quiet && isatty(STDERR_FILENO), input->size());
  ResultWriter writer(*output, progress, *input);
  for (const std::string& note : notes) writer.warn(note);

  std::unique_ptr<host::BatchGrouper> grouper;
  const host::CsvInputLayout* spellLayout = nullptr;
  if (*format == Format::kCsv) {
    if (outputLayout) {
      const std::string header = outputLayout->headerRow(layout.separator());
      if (!output->write(compress ? host::GzipMember(header) : header)) {
        return Fail(kInputOutputFailed, output->error());
      }
      grouper = std::make_unique<host::CsvGrouper>(tables.processor(), layout, *outputLayout,
                                                   catalog, options.mode, host::kMaxLineBytes);
      spellLayout = &layout;
    }
  } else {
    grouper = std::make_unique<host::JsonLinesGrouper>(tables.processor(), catalog,
                                                       host::kMaxLineBytes, options.explain);
  }

  uint64_t replaced = 0;
  uint64_t splitBatches = 0;
  if (grouper && !empty) {
    host::BatchSplitter splitter(lines, spellLayout, kBatchTargetBytes);
    host::WorkerPool pool(
        [&](host::Batch& batch) { return host::GroupBatch(*grouper, batch, compress); },
        [&](const host::Batch& batch) { return host::SplitIntoSpells(batch, spellLayout); },
        [&](const host::Batch& batch, const std::string& reason) {
          host::BatchResult result;
          grouper->fail(batch, reason, result);
          if (compress && !result.output.empty()) result.output = host::GzipMember(result.output);
          return result;
        });
    const int jobs = options.jobs > 0 ? options.jobs : host::AvailableCores();
    std::cout.flush();
    if (!pool.start(jobs, error) ||
        !pool.run([&](host::Batch& batch) { return !interrupt.received() && splitter.next(batch); },
                  [&](host::BatchResult& result) {
                    return !interrupt.received() && writer.deliver(result);
                  },
                  error)) {
      progress.clear();
      return Fail(kInputOutputFailed, error);
    }
    replaced = pool.replacedWorkers();
    splitBatches = pool.splitBatches();
  }
  progress.clear();
  if (const int signal = interrupt.received()) {
    const std::string where = output->closeIncomplete();
    const uint64_t records = writer.stats().records;
    return Fail(kInputOutputFailed,
                std::string("interrupted by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + ": " +
                    std::to_string(records) + (records == 1 ? " record" : " records") +
                    " written to " + where + "; the output is incomplete");
  }
  if (!input->error().empty()) {
    // The records read before are kept, but never under the name of a
    // finished run.
    const std::string where = output->closeIncomplete();
    const uint64_t records = writer.stats().records;
    return Fail(kInputOutputFailed, input->error() + "; " + std::to_string(records) +
                                        (records == 1 ? " record" : " records") +
                                        " read before are in " + where +
                                        "; the output is incomplete");
  }
  if (!output->close()) return Fail(kInputOutputFailed, output->error());
  if (replaced > 0) {
    std::cerr << "talvik group: warning: " << replaced
              << " worker processes stopped and were replaced; " << splitBatches
              << " batches they were grouping were grouped again spell by spell, and any spell "
                 "the grouper stopped on is written as error records\n";
  }
  if (!options.quiet) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    PrintSummary(std::cerr, writer.stats(), seconds);
  }
  return writer.stats().errorRecords > 0 ? kProblemsFound : kSuccess;
}

}  // namespace

void AddGroupCommand(CLI::App& app, ExitStatus& status) {
  auto options = std::make_shared<GroupOptions>();
  CLI::App* command = app.add_subcommand(
      "group", "Group a file of activity records (JSON lines or CSV, plain or gzip) on every core");
  command->add_option("input", options->input, "Input file (default: standard input)");
  command->add_option("-o,--output", options->output, "Output file (default: standard output)");
  command->add_option("--tables", options->tables,
                      "Reference-data directory (default: the demonstration tables)");
  command->add_option("--format", options->format, "Input and output format: json or csv");
  command->add_option("--mode", options->mode,
                      "Grouping method for CSV rows without a Group cell (APC, ACC, ...)");
  command->add_option("--spell-key", options->spellKey,
                      "CSV column whose consecutive equal values form a spell (default SpellId)");
  command->add_option("--episode-key", options->episodeKey,
                      "CSV column with the episode Id (default EpisodeId)");
  command->add_option("--separator", options->separator, "CSV separator (default ,)");
  command->add_option("--keep-columns", options->keepColumns,
                      "CSV columns copied to every output row as they are: all (every column "
                      "that is no data item, the default), none, or names such as A,B");
  command->add_flag("--no-trim", options->noTrim,
                    "Keep the blanks around CSV cells (by default they are dropped)");
  command->add_option("-j,--jobs", options->jobs,
                      "Worker processes (default, or 0: one per available core)");
  command->add_flag(host::kAllowDamagedTablesOption, options->allowDamagedTables,
                    "Group with tables that are cut short or damaged (what follows the damage "
                    "is missing); without it they are refused with exit status 3");
  command->add_flag("--explain", options->explain,
                    "Explain each result: JSON lines get an \"Explain\" member on the spell and "
                    "each episode (as CS_ProcessExplained writes), CSV rows the columns "
                    "Spell.Why and Why, the path on one line");
  command->add_flag("-q,--quiet", options->quiet,
                    "No progress bar and no summary (warnings are still written)");
  command->footer(kFooter);
  command->callback([options, command, &status] {
    options->spellKeyGiven = command->count("--spell-key") > 0;
    status = RunGroup(*options);
  });
}

}  // namespace talvik::cli
