// talvik compare: groups every record with two table sets, or with one set
// against a file of expected responses, and writes the records whose results
// differ with both results side by side, then a summary of what changed. The
// work is spread over worker processes as in `talvik group`: both sets are
// prepared before they are forked, so each worker has its own copies.
#include <unistd.h>

#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_messages.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/progress_bar.h"
#include "cli/run_summaries.h"
#include "cli/warning_writer.h"
#include "host/batch/batch_grouper.h"
#include "host/batch/batch_splitter.h"
#include "host/batch/csv_grouper.h"
#include "host/batch/json_lines_grouper.h"
#include "host/batch/worker_pool.h"
#include "host/compare/batch_comparer.h"
#include "host/compare/comparison_report.h"
#include "host/compare/comparison_summary.h"
#include "host/compare/expected_comparer.h"
#include "host/compare/record_form.h"
#include "host/csv/csv_header.h"
#include "host/csv/csv_input_layout.h"
#include "host/csv/csv_output_layout.h"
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
constexpr size_t kTransitionsShown = 10;

const char kFooter[] = R"(Forms
  talvik compare --tables A --tables B INPUT
      groups every record with both table sets and writes each record whose
      results differ, with the result under A and under B side by side.
  talvik compare --expected EXPECTED [--tables DIR] INPUT
      groups every record with one set (default: the demonstration tables)
      and compares the results with EXPECTED, the responses `talvik group`
      wrote for the same input, one per record, in order.

Input
  JSON lines or CSV, plain or gzip, read as `talvik group` reads them (see
  its --help; --format, --mode, --spell-key, --episode-key and --separator
  mean the same); blank lines are no records. EXPECTED is what `talvik group`
  writes for the input, JSON lines or CSV with its header, plain or gzip.

Output
  One JSON line per record that differs (every record with --all):
    {"Line":12,"Group":"APC","Id":"APC-ME-1","Differences":["HRG",
     "Episodes[1].HRG"],"A":{...},"B":{...}}
  "Differences" names each field whose value differs, at spell level or of
  an episode (by position, from 0); "" is a whole record that is not JSON or
  missing. A CSV record is a row, shown as a response: the spell key as
  "Id", the Spell. columns as the spell's items, the row's episode as the
  one element of "Episodes"; a spell of several rows counts its HRG change
  once. With --expected the results are "Expected" and "Result". An
  output name ending in .gz is written gzip-compressed.
  At the end a summary on standard error (not with --quiet): records and
  spells per method, how many changed, and the HRG transitions (the spell's
  HRG, else each episode's), most frequent first. --report FILE.html writes
  it as one self-contained page with a chart; --summary FILE.csv writes the
  transitions (From, To, Count).

Exit status
  0  no record differs
  1  some records differ (or EXPECTED has more or fewer responses), or
     some could not be grouped and so were not compared
  2  the command was used wrongly
  3  the tables did not prepare, or a table file is damaged (see talvik
     tables check; --allow-damaged-tables)
  4  the input, EXPECTED or the output failed, or the workers did)";

struct CompareOptions {
  std::string input = "-";
  std::string output = "-";
  std::vector<std::string> tables;
  std::string expected;
  std::string report;
  std::string summary;
  std::string format;
  std::string mode;
  std::string spellKey = "SpellId";
  bool spellKeyGiven = false;
  std::string episodeKey = "EpisodeId";
  std::string separator = ",";
  bool all = false;
  bool allowDamagedTables = false;
  int jobs = 0;
  bool quiet = false;
};

bool IsCsvName(std::string name) {
  if (host::IsGzipName(name)) name.resize(name.size() - 3);
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0;
}

// How the user names a set in the summary: as given, or the demonstration
// tables.
std::string SetName(const std::string& dir) {
  return dir.empty() ? "the demonstration tables" : dir;
}

bool WriteFileWith(const std::string& path, const std::function<void(std::ostream&)>& write,
                   std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) write(out);
  out.close();
  if (!out) error = "cannot write " + path;
  return static_cast<bool>(out);
}

ExitStatus RunCompare(const CompareOptions& options) {
  using enum ExitStatus;
  const CommandMessages messages("talvik compare");
  const bool againstExpected = !options.expected.empty();
  if (againstExpected ? options.tables.size() > 1 : options.tables.size() != 2) {
    return messages.fail(
        kUsage, againstExpected ? "--expected compares one table set: give --tables at most once"
                                : "give two table sets, --tables A --tables B, or --expected FILE");
  }
  if (options.jobs < 0) return messages.fail(kUsage, "--jobs must be 1 or more");
  if (!options.format.empty() && options.format != "json" && options.format != "jsonl" &&
      options.format != "csv") {
    return messages.fail(kUsage, "unknown --format \"" + options.format + "\" (json or csv)");
  }
  const bool csv = options.format.empty() ? IsCsvName(options.input) : options.format == "csv";
  if (options.separator.size() != 1 || options.separator == "\"" || options.separator == "\n" ||
      options.separator == ";") {
    return messages.fail(
        kUsage, "--separator must be one character other than a quote, \";\" or a line break");
  }
  if (!csv && !options.mode.empty()) {
    return messages.fail(kUsage,
                         "--mode is for CSV input; JSON requests name their method in \"Group\"");
  }
  for (const std::string* path : {&options.report, &options.summary, &options.expected}) {
    if (!path->empty() && host::SameFile(options.input, *path)) {
      return messages.fail(kUsage, "the input is named twice: " + *path);
    }
  }
  if (host::SameFile(options.input, options.output) ||
      (againstExpected && host::SameFile(options.expected, options.output))) {
    return messages.fail(kUsage, "the output would overwrite the input " + options.output);
  }

  // Both sets are prepared here, before the workers are forked.
  std::vector<std::string> dirs = options.tables;
  if (dirs.empty()) dirs.emplace_back();
  std::vector<std::unique_ptr<host::TableSet>> sets;
  for (const std::string& dir : dirs) {
    const std::string prefix = host::TablesPrefix(dir);
    sets.push_back(std::make_unique<host::TableSet>(prefix));
    const host::CheckedPreparation preparation =
        host::PrepareChecked(*sets.back(), options.allowDamagedTables);
    if (preparation.verdict != host::PreparationVerdict::kReady) {
      return messages.fail(kTablesFailed, preparation.message);
    }
    if (!preparation.message.empty()) {
      messages.warn(preparation.message);
    }
  }
  host::ModeCatalog catalog;
  if (!catalog.parse(sets.front()->schema())) {
    return messages.fail(kTablesFailed, "the schema of the tables in " + sets.front()->directory() +
                                            " cannot be read");
  }
  const host::ModeFields* onlyMode = nullptr;
  if (!options.mode.empty()) {
    onlyMode = catalog.find(options.mode);
    if (!onlyMode) {
      return messages.fail(
          kUsage, "unknown --mode \"" + options.mode + "\"; the methods are " + catalog.names());
    }
  }
  const host::ComparisonSides sides =
      againstExpected ? host::ComparisonSides{options.expected, SetName(dirs.front())}
                      : host::ComparisonSides{SetName(dirs[0]), SetName(dirs[1])};

  std::string error;
  std::unique_ptr<host::InputFile> input = host::InputFile::Open(options.input, error);
  if (!input) return messages.fail(kInputOutputFailed, error);
  std::unique_ptr<host::InputFile> expectedFile;
  if (againstExpected) {
    expectedFile = host::InputFile::Open(options.expected, error);
    if (!expectedFile) return messages.fail(kInputOutputFailed, error);
  }
  std::unique_ptr<host::OutputFile> output = host::OutputFile::Open(options.output, error);
  if (!output) return messages.fail(kInputOutputFailed, error);
  const bool compress = host::IsGzipName(options.output);
  auto write = [&](const std::string& records) {
    if (records.empty()) return true;
    return output->write(compress ? host::GzipMember(records) : records);
  };

  host::LineReader lines(*input, host::kMaxLineBytes);
  ProgressBar progress(!options.quiet && isatty(STDERR_FILENO), input->size());
  WarningWriter warnings("talvik compare", "", progress);
  host::ComparisonSummary summary;

  // CSV: the header says what the rows hold; the results are rows of the
  // layout `talvik group` writes, read back as responses.
  host::CsvInputLayout layout;
  std::optional<host::CsvOutputLayout> outputLayout;
  std::string outputHeader;
  bool empty = false;
  if (csv) {
    host::CsvInputOptions csvOptions;
    csvOptions.separator = options.separator[0];
    csvOptions.spellKey = options.spellKey;
    csvOptions.spellKeyRequired = options.spellKeyGiven;
    csvOptions.episodeKey = options.episodeKey;
    std::vector<std::string> notes;
    switch (host::ReadCsvHeader(lines, *input, csvOptions, catalog, onlyMode != nullptr, layout,
                                notes, error)) {
      case host::CsvHeaderOutcome::kRead:
        for (const std::string& note : notes) warnings.warn(note);
        outputLayout.emplace(layout, catalog, layout.groupColumn() < 0 ? onlyMode : nullptr);
        outputHeader = outputLayout->headerRow(layout.separator());
        outputHeader.pop_back();
        break;
      case host::CsvHeaderOutcome::kEmpty:
        empty = true;
        break;
      case host::CsvHeaderOutcome::kUnusable:
        return messages.fail(kUsage, error);
      case host::CsvHeaderOutcome::kInputFailed:
        return messages.fail(kInputOutputFailed, error);
    }
  }
  const size_t keyColumns = (layout.spellKeyColumn() >= 0) + (layout.episodeKeyColumn() >= 0);
  const bool spellKeyed = layout.spellKeyColumn() >= 0;
  std::unique_ptr<host::RecordForm> form;
  std::vector<std::unique_ptr<host::BatchGrouper>> groupers;
  for (auto& set : sets) {
    if (csv && !empty) {
      groupers.push_back(std::make_unique<host::CsvGrouper>(
          set->processor(), layout, *outputLayout, catalog, options.mode, host::kMaxLineBytes));
    } else {
      groupers.push_back(
          std::make_unique<host::JsonLinesGrouper>(set->processor(), catalog, host::kMaxLineBytes));
    }
  }
  if (csv) {
    form = std::make_unique<host::CsvRowForm>(outputHeader, layout.separator(), keyColumns,
                                              spellKeyed, catalog);
  } else {
    form = std::make_unique<host::JsonLinesForm>(catalog);
  }
  const host::CsvInputLayout* spellLayout = csv ? &layout : nullptr;
  host::BatchSplitter splitter(lines, spellLayout, kBatchTargetBytes);
  host::BatchComparer comparer(*groupers.front(), *groupers.back(), *form, options.all);
  std::unique_ptr<host::LineReader> expectedLines;
  std::unique_ptr<host::RecordForm> expectedForm;
  std::unique_ptr<host::ExpectedComparer> expected;
  if (againstExpected) {
    expectedLines = std::make_unique<host::LineReader>(*expectedFile, host::kMaxLineBytes);
    if (csv) {
      // Its own header says which column is which.
      host::Line header;
      const bool hasHeader = expectedLines->next(header);
      expectedForm =
          std::make_unique<host::CsvRowForm>(hasHeader ? header.text : std::string_view(),
                                             layout.separator(), keyColumns, spellKeyed, catalog);
    } else {
      expectedForm = std::make_unique<host::JsonLinesForm>(catalog);
    }
    expected =
        std::make_unique<host::ExpectedComparer>(*expectedLines, *expectedForm, *form, options.all);
  }
  // Against a file, the workers group and the comparison is made here, in
  // order; the batches wait for their results, at most the pool's window.
  std::deque<host::Batch> waiting;
  std::string records;

  host::WorkerPool pool(
      [&](host::Batch& batch) {
        return againstExpected ? host::GroupBatch(*groupers.front(), batch, false)
                               : comparer.compare(batch);
      },
      [&](const host::Batch& batch) { return host::SplitIntoSpells(batch, spellLayout); },
      [&](const host::Batch& batch, const std::string& reason) {
        if (!againstExpected) return comparer.fail(batch, reason);
        host::BatchResult result;
        groupers.front()->fail(batch, reason, result);
        return result;
      });
  auto next = [&](host::Batch& batch) {
    if (!splitter.next(batch)) return false;
    if (againstExpected) waiting.push_back(batch);
    return true;
  };
  auto deliver = [&](host::BatchResult& result) {
    if (!result.warnings.empty()) warnings.warn(result.warnings);
    summary.stats().add(result.stats);
    if (againstExpected) {
      records.clear();
      expected->compare(waiting.front(), result.output, summary, records);
      waiting.pop_front();
      if (!write(records)) return false;
    } else {
      if (!summary.decode(result.tally)) {
        error = "a worker process sent counts that cannot be read";
        return false;
      }
      if (!write(result.output)) return false;
    }
    progress.update(summary.stats().records, input->position());
    return true;
  };
  const int jobs = options.jobs > 0 ? options.jobs : host::AvailableCores();
  std::cout.flush();
  if (!empty && (!pool.start(jobs, error) || !pool.run(next, deliver, error) || !error.empty())) {
    progress.clear();
    return messages.fail(kInputOutputFailed, error);
  }
  progress.clear();
  if (!output->close()) return messages.fail(kInputOutputFailed, output->error());
  if (!input->error().empty()) return messages.fail(kInputOutputFailed, input->error());

  bool countsDiffer = false;
  if (againstExpected) {
    uint64_t firstLine = 0;
    const uint64_t extra = expected->leftOver(firstLine);
    if (!expectedFile->error().empty())
      return messages.fail(kInputOutputFailed, expectedFile->error());
    if (extra > 0) {
      countsDiffer = true;
      std::cerr << "talvik compare: " << options.expected << " holds " << host::WithThousands(extra)
                << " responses more than the input has records, from its line " << firstLine
                << "\n";
    }
  }
  // A record a worker could not get through is the same error on both sides,
  // which is no evidence that the sets agree on it.
  const uint64_t uncompared = comparer.uncomparedRecords();
  if (uncompared > 0) {
    std::cerr << "talvik compare: " << host::WithThousands(uncompared)
              << (uncompared == 1 ? " record" : " records")
              << " could not be grouped and were not compared (see the warnings)\n";
  }
  if (!options.quiet) PrintComparisonSummary(std::cerr, summary, sides, kTransitionsShown);
  if (!options.report.empty() &&
      !WriteFileWith(
          options.report,
          [&](std::ostream& out) { host::WriteComparisonReport(out, summary, sides); }, error)) {
    return messages.fail(kInputOutputFailed, error);
  }
  if (!options.summary.empty() &&
      !WriteFileWith(
          options.summary, [&](std::ostream& out) { host::WriteTransitionsCsv(out, summary); },
          error)) {
    return messages.fail(kInputOutputFailed, error);
  }
  return summary.changed() > 0 || countsDiffer || uncompared > 0 ? kProblemsFound : kSuccess;
}

}  // namespace

void AddCompareCommand(CLI::App& app, ExitStatus& status) {
  auto options = std::make_shared<CompareOptions>();
  CLI::App* command = app.add_subcommand(
      "compare",
      "Group records with two table sets, or against expected responses, and show what differs");
  command->add_option("input", options->input, "Input file (default: standard input)");
  command->add_option("-o,--output", options->output,
                      "Where the differing records go (default: standard output)");
  command
      ->add_option("--tables", options->tables,
                   "A reference-data directory; give two to compare them")
      ->allow_extra_args(false);
  command->add_option("--expected", options->expected,
                      "Expected responses to compare one table set's results with");
  command->add_flag("--all", options->all, "Write every record, not only those that differ");
  command->add_flag(host::kAllowDamagedTablesOption, options->allowDamagedTables,
                    "Compare with tables that are cut short or damaged (what follows the damage "
                    "is missing); without it they are refused with exit status 3");
  command->add_option("--report", options->report, "Write the summary as an HTML page");
  command->add_option("--summary", options->summary, "Write the HRG transitions as CSV");
  command->add_option("--format", options->format, "Input format: json or csv");
  command->add_option("--mode", options->mode,
                      "Grouping method for CSV rows without a Group cell (APC, ACC, ...)");
  command->add_option("--spell-key", options->spellKey,
                      "CSV column whose consecutive equal values form a spell (default SpellId)");
  command->add_option("--episode-key", options->episodeKey,
                      "CSV column with the episode Id (default EpisodeId)");
  command->add_option("--separator", options->separator, "CSV separator (default ,)");
  command->add_option("-j,--jobs", options->jobs,
                      "Worker processes (default: one per available core)");
  command->add_flag("-q,--quiet", options->quiet, "No progress bar and no summary");
  command->footer(kFooter);
  command->callback([options, command, &status] {
    options->spellKeyGiven = command->count("--spell-key") > 0;
    status = RunCompare(*options);
  });
}

}  // namespace talvik::cli
