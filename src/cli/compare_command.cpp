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
#include "cli/input_options.h"
#include "cli/prepared_input.h"
#include "cli/progress_bar.h"
#include "cli/run_summaries.h"
#include "cli/warning_writer.h"
#include "host/batch/batch.h"
#include "host/batch/batch_grouper.h"
#include "host/batch/worker_pool.h"
#include "host/compare/batch_comparer.h"
#include "host/compare/comparison_report.h"
#include "host/compare/comparison_summary.h"
#include "host/compare/expected_comparer.h"
#include "host/compare/record_form.h"
#include "host/csv/csv_input_layout.h"
#include "host/csv/csv_output_layout.h"
#include "host/io/gzip_member.h"
#include "host/io/input_file.h"
#include "host/io/line_reader.h"
#include "host/io/output_file.h"

namespace talvik::cli {

namespace {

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
  writes for the input, JSON lines or CSV with its header, plain or gzip:
  give the --keep-columns, --no-trim and --line-column it was written with.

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

// What `talvik compare` takes beyond how it reads its input.
struct CompareOptions : InputOptions {
  std::string expected;
  std::string report;
  std::string summary;
  bool all = false;
  bool quiet = false;
};

// How the user names a set in the summary: as given, or the demonstration
// tables.
std::string SetName(const std::vector<std::string>& tables, size_t index) {
  return index < tables.size() && !tables[index].empty() ? tables[index]
                                                         : "the demonstration tables";
}

bool WriteFileWith(const std::string& path, const std::function<void(std::ostream&)>& write,
                   std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) write(out);
  out.close();
  if (!out) error = "cannot write " + path;
  return static_cast<bool>(out);
}

// The form of the command: two sets, or one and the expected responses; and
// no file named as the input again.
ExitStatus CheckForm(const CompareOptions& options, const CommandMessages& messages) {
  using enum ExitStatus;
  const bool againstExpected = !options.expected.empty();
  if (againstExpected ? options.tables.size() > 1 : options.tables.size() != 2) {
    return messages.fail(
        kUsage, againstExpected ? "--expected compares one table set: give --tables at most once"
                                : "give two table sets, --tables A --tables B, or --expected FILE");
  }
  for (const std::string* path : {&options.report, &options.summary, &options.expected}) {
    if (!path->empty() && host::SameFile(options.input, *path)) {
      return messages.fail(kUsage, "the input is named twice: " + *path);
    }
  }
  return kSuccess;
}

// How the results of `in` are read back as responses: CSV rows under
// `header`, or JSON lines.
std::unique_ptr<host::RecordForm> FormOf(const PreparedInput& in, std::string_view header) {
  if (!in.csv) return std::make_unique<host::JsonLinesForm>(in.catalog);
  const host::CsvInputLayout& layout = in.layout;
  const size_t keyColumns = (layout.spellKeyColumn() >= 0) + (layout.episodeKeyColumn() >= 0);
  return std::make_unique<host::CsvRowForm>(header, layout.separator(), keyColumns,
                                            layout.spellKeyColumn() >= 0, in.catalog);
}

std::string HeaderWithoutLineBreak(const std::optional<host::CsvOutputLayout>& rows,
                                   char separator) {
  if (!rows) return "";
  std::string header = rows->headerRow(separator);
  header.pop_back();
  return header;
}

// The comparison of each batch: with two sets, grouped with both and
// compared in the worker; against expected responses, grouped with the one
// set in the worker and compared here, in input order, with the next
// responses of the file.
class Comparison {
 public:
  // `expected`: the file of expected responses, or null for two sets.
  Comparison(PreparedInput& in, host::InputFile* expected, bool all)
      : rows_(in.csvOutputLayout(false)),
        groupers_(GroupersOf(in, rows_)),
        form_(FormOf(in, HeaderWithoutLineBreak(rows_, in.layout.separator()))),
        comparer_(*groupers_.front(), *groupers_.back(), *form_, all) {
    if (!expected) return;
    expectedLines_ = std::make_unique<host::LineReader>(*expected, host::kMaxLineBytes);
    host::Line header;  // a CSV file's own header says which column is which
    expectedForm_ =
        FormOf(in, in.csv && expectedLines_->next(header) ? header.text : std::string_view());
    expected_ =
        std::make_unique<host::ExpectedComparer>(*expectedLines_, *expectedForm_, *form_, all);
  }

  // In a worker.
  host::BatchResult work(host::Batch& batch) {
    return expected_ ? host::GroupBatch(*groupers_.front(), batch, false)
                     : comparer_.compare(batch);
  }
  host::BatchResult fail(const host::Batch& batch, const std::string& reason) {
    if (!expected_) return comparer_.fail(batch, reason);
    host::BatchResult result;
    groupers_.front()->fail(batch, reason, result);
    return result;
  }

  // Here, in input order: each batch as it goes to the workers, then its
  // result, whose comparison records go to `records` and whose changes are
  // counted in `summary`. False when a worker's counts cannot be read.
  void handOut(const host::Batch& batch) {
    if (expected_) waiting_.push_back(batch);
  }
  bool take(const host::BatchResult& result, host::ComparisonSummary& summary,
            std::string_view& records) {
    summary.stats().add(result.stats);
    if (!expected_) {
      records = result.output;
      return summary.decode(result.tally);
    }
    records_.clear();
    expected_->compare(waiting_.front(), result.output, summary, records_);
    waiting_.pop_front();
    records = records_;
    return true;
  }

  // After the last result: the expected responses left over, and the line of
  // the first of them.
  uint64_t leftOver(uint64_t& firstLine) { return expected_ ? expected_->leftOver(firstLine) : 0; }
  // A record a worker could not get through is the same error on both sides,
  // which is no evidence that the sets agree on it.
  uint64_t uncomparedRecords() const { return comparer_.uncomparedRecords(); }

 private:
  static std::vector<std::unique_ptr<host::BatchGrouper>> GroupersOf(
      PreparedInput& in, const std::optional<host::CsvOutputLayout>& rows) {
    std::vector<std::unique_ptr<host::BatchGrouper>> groupers;
    for (auto& set : in.sets) groupers.push_back(in.grouper(*set, rows, false));
    return groupers;
  }

  const std::optional<host::CsvOutputLayout> rows_;
  std::vector<std::unique_ptr<host::BatchGrouper>> groupers_;
  const std::unique_ptr<host::RecordForm> form_;  // of the results
  host::BatchComparer comparer_;
  std::unique_ptr<host::LineReader> expectedLines_;
  std::unique_ptr<host::RecordForm> expectedForm_;
  std::unique_ptr<host::ExpectedComparer> expected_;
  std::deque<host::Batch> waiting_;  // the batches whose results are to come
  std::string records_;
};

// Hands the batches to the workers and takes the results in input order,
// writing the comparison records; false, with `error` set, when the workers
// or the output failed.
bool CompareRecords(PreparedInput& in, const CompareOptions& options, Comparison& comparison,
                    host::OutputFile& output, WarningWriter& warnings, ProgressBar& progress,
                    host::ComparisonSummary& summary, std::string& error) {
  const bool compress = host::IsGzipName(options.output);
  host::BatchSplitter splitter = in.batches();
  host::WorkerPool pool([&](host::Batch& batch) { return comparison.work(batch); },
                        [&](const host::Batch& batch) { return in.spellsOf(batch); },
                        [&](const host::Batch& batch, const std::string& reason) {
                          return comparison.fail(batch, reason);
                        });
  auto next = [&](host::Batch& batch) {
    if (!splitter.next(batch)) return false;
    comparison.handOut(batch);
    return true;
  };
  auto deliver = [&](host::BatchResult& result) {
    if (!result.warnings.empty()) warnings.warn(result.warnings);
    std::string_view records;
    if (!comparison.take(result, summary, records)) {
      error = "a worker process sent counts that cannot be read";
      return false;
    }
    if (!records.empty() &&
        !(compress ? output.write(host::GzipMember(records)) : output.write(records))) {
      return false;
    }
    progress.update(summary.stats().records, in.input->position());
    return true;
  };
  std::cout.flush();
  return pool.start(options.workers(), error) && pool.run(next, deliver, error) && error.empty();
}

// What the run found beyond the summary, then the summary, printed and
// written to the files asked for.
ExitStatus Conclude(const CompareOptions& options, Comparison& comparison,
                    const host::InputFile* expectedFile, const host::ComparisonSummary& summary,
                    const CommandMessages& messages) {
  using enum ExitStatus;
  uint64_t firstLine = 0;
  const uint64_t extra = comparison.leftOver(firstLine);
  if (expectedFile && !expectedFile->error().empty()) {
    return messages.fail(kInputOutputFailed, expectedFile->error());
  }
  if (extra > 0) {
    messages.say(options.expected + " holds " + host::WithThousands(extra) +
                 " responses more than the input has records, from its line " +
                 std::to_string(firstLine));
  }
  const uint64_t uncompared = comparison.uncomparedRecords();
  if (uncompared > 0) {
    messages.say(host::WithThousands(uncompared) + (uncompared == 1 ? " record" : " records") +
                 " could not be grouped and were not compared (see the warnings)");
  }
  const host::ComparisonSides sides =
      options.expected.empty()
          ? host::ComparisonSides{SetName(options.tables, 0), SetName(options.tables, 1)}
          : host::ComparisonSides{options.expected, SetName(options.tables, 0)};
  if (!options.quiet) PrintComparisonSummary(std::cerr, summary, sides, kTransitionsShown);
  std::string error;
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
  return summary.changed() > 0 || extra > 0 || uncompared > 0 ? kProblemsFound : kSuccess;
}

ExitStatus RunCompare(const CompareOptions& options) {
  using enum ExitStatus;
  const CommandMessages messages("talvik compare");
  if (const ExitStatus status = CheckForm(options, messages); status != kSuccess) return status;
  const bool againstExpected = !options.expected.empty();
  PreparedInput in;
  if (const ExitStatus status = PrepareInput(
          options, againstExpected ? std::vector{options.expected} : std::vector<std::string>{},
          messages, in);
      status != kSuccess) {
    return status;
  }

  std::string error;
  std::unique_ptr<host::InputFile> expectedFile;
  if (againstExpected) {
    expectedFile = host::InputFile::Open(options.expected, error);
    if (!expectedFile) return messages.fail(kInputOutputFailed, error);
  }
  const std::unique_ptr<host::OutputFile> output = host::OutputFile::Open(options.output, error);
  if (!output) return messages.fail(kInputOutputFailed, error);
  ProgressBar progress(!options.quiet && isatty(STDERR_FILENO), in.input->size());
  WarningWriter warnings(messages.command(), "", progress);
  for (const std::string& note : in.notes) warnings.warn(note);

  Comparison comparison(in, expectedFile.get(), options.all);
  host::ComparisonSummary summary;
  if (!in.empty &&
      !CompareRecords(in, options, comparison, *output, warnings, progress, summary, error)) {
    progress.clear();
    return messages.fail(kInputOutputFailed, error);
  }
  progress.clear();
  if (!output->close()) return messages.fail(kInputOutputFailed, output->error());
  if (!in.input->error().empty()) return messages.fail(kInputOutputFailed, in.input->error());
  return Conclude(options, comparison, expectedFile.get(), summary, messages);
}

}  // namespace

void AddCompareCommand(CLI::App& app, ExitStatus& status) {
  auto options = std::make_shared<CompareOptions>();
  CLI::App* command = app.add_subcommand(
      "compare",
      "Group records with two table sets, or against expected responses, and show what differs");
  AddInputFileOption(*command, *options);
  command->add_option("-o,--output", options->output,
                      "Where the differing records go (default: standard output)");
  command
      ->add_option("--tables", options->tables,
                   "A reference-data directory; give two to compare them")
      ->allow_extra_args(false);
  command->add_option("--expected", options->expected,
                      "Expected responses to compare one table set's results with");
  command->add_flag("--all", options->all, "Write every record, not only those that differ");
  AddAllowDamagedTablesOption(*command, options->allowDamagedTables, "Compare");
  command->add_option("--report", options->report, "Write the summary as an HTML page");
  command->add_option("--summary", options->summary, "Write the HRG transitions as CSV");
  AddReadingOptions(*command, *options, "Input format: json or csv");
  AddCellOptions(*command, *options);
  AddJobsOption(*command, *options);
  command->add_flag("-q,--quiet", options->quiet, "No progress bar and no summary");
  command->footer(kFooter);
  command->callback([options, &status] { status = RunCompare(*options); });
}

}  // namespace talvik::cli
