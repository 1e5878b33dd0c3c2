// talvik compare: groups every record with two table sets, or with one set
// against a file of expected responses, and writes the records whose results
// differ with both results side by side, then a summary of what changed. The
// work is spread over worker processes as in `talvik group`: both sets are
// prepared before they are forked, so each worker has its own copies.
#include <unistd.h>

#include <ctime>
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
#include "host/batch/record_pricing.h"
#include "host/batch/worker_pool.h"
#include "host/compare/batch_comparer.h"
#include "host/compare/comparison_report.h"
#include "host/compare/comparison_summary.h"
#include "host/compare/expected_comparer.h"
#include "host/compare/money_moved.h"
#include "host/compare/record_form.h"
#include "host/csv/csv_input_layout.h"
#include "host/csv/csv_output_layout.h"
#include "host/explain/code_descriptions.h"
#include "host/io/gzip_member.h"
#include "host/io/input_file.h"
#include "host/io/line_reader.h"
#include "host/io/output_file.h"
#include "host/tables/table_set_name.h"

namespace talvik::cli {

namespace {

// Limits the summary on standard error; the report and the CSV are written without it.
constexpr size_t kTransitionsShown = 10;

const char kFooter[] = R"(Forms
  talvik compare --tables A --tables B INPUT
      groups every record with both table sets and writes each record whose
      results differ, with the result under A and under B side by side.
  talvik compare --tables A --tables B --tariffs TA [--tariffs TB] INPUT
      also prices every spell, under A with TA and under B with TB (with
      one --tariffs, TA prices both), and sums the money moved.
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
  EXPECTED that ends before the input says so once, and the records it
  lacks are written only with --all; one whose first differing record is
  of another spell (by "Id") is another input's, which stops the
  comparison with one message. An output name ending in .gz is written
  gzip-compressed.
  At the end a summary on standard error (not with --quiet): records and
  spells per method, how many changed, and the HRG transitions (the spell's
  HRG, else each episode's), most frequent first. --report FILE.html writes
  it as one self-contained page for people: the sets by name and the date,
  records and spells changed per method, the records not compared with the
  first warnings, a chart, and each transition with its HRGs in words (from
  each set's Descriptions.csv) and its first spells. --summary FILE.csv
  writes the transitions: From, To, Count, then Spells, the Ids of all the
  spells behind each, ";"-separated (kept in memory for the end, so memory
  grows with the spells that change). --tables NAME=DIR calls a set NAME in
  both, as talvik serve does; a bare DIR goes by its path.

Money (--tariffs)
  Each spell is priced three times, on its activity date (--date-column,
  else each set's one period): A's result with TA (paid before), B's with
  TB (paid after), and B's with TA, so that the money moved, after less
  before, splits into what the new tables moved at the old prices (B's
  with TA less before) and what the new prices moved (after less B's with
  TA). The summary, the report and --summary give it in all, per HRG
  transition (the spell's first) and for the spells whose HRG did not
  change; --summary adds the columns Moved, MovedByTables, MovedByPrices,
  Before and After, and a last row, its From and To empty, for the spells
  without a transition. A spell without a price on one side counts as
  nothing there, and is counted among those without a price. The two sets
  must count money in one currency with the same decimals.

Exit status
  0  no record differs
  1  some records differ (or EXPECTED has more or fewer responses, or is
     another input's), or some could not be read or grouped and so were
     not compared (the run says how many)
  2  the command was used wrongly
  3  the tables did not prepare, or a table file is damaged (see talvik
     tables check; --allow-damaged-tables), or a tariff set has faults
  4  the input, EXPECTED or the output failed, or the workers did)";

// What `talvik compare` takes beyond how it reads its input.
struct CompareOptions : InputOptions {
  std::string expected;
  std::string report;
  std::string summary;
  bool all = false;
  bool quiet = false;
};

// A set as --tables gives it: "NAME=DIR" labels the set NAME in the summary
// and the report, as `talvik serve` takes it (a '/' before the '=' makes it
// part of a path); a bare DIR goes by its path.
struct LabelledTables {
  std::string label;
  std::string directory;
};

LabelledTables Labelled(const std::string& option) {
  const host::TableSetNaming naming = host::ReadTableSetNaming(option);
  if (!naming.named || naming.name.empty()) return {option, option};
  return {std::string(naming.name), std::string(naming.directory)};
}

// How the user names a set in the summary: by its label, or the
// demonstration tables.
std::string SetName(const std::vector<std::string>& labels, size_t index) {
  return index < labels.size() && !labels[index].empty() ? labels[index]
                                                         : "the demonstration tables";
}

// When the run began, as the report gives it.
std::string LocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = "";
  if (localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// The first warnings of a run, which the report quotes.
class FirstWarnings {
 public:
  void keep(std::string_view text) {
    while (!text.empty() && kept_.size() < host::kWarningsShown) {
      const size_t end = text.find('\n');
      kept_.emplace_back(text.substr(0, end));
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
  }
  const std::vector<std::string>& kept() const { return kept_; }

 private:
  std::vector<std::string> kept_;
};

// The stream is tested after close(), since buffered bytes may be written only then and a full
// disk would show no earlier. When opening failed, `write` is not called and the same test reports
// it.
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
  for (const std::string& tables : options.tables) {
    if (Labelled(tables).directory.empty()) {
      return messages.fail(kUsage, "--tables " + tables + " names no directory");
    }
  }
  for (const std::string* path : {&options.report, &options.summary, &options.expected}) {
    if (!path->empty() && host::SameFile(options.input, *path)) {
      return messages.fail(kUsage, "the input is named twice: " + *path);
    }
  }
  if (options.tariffs.size() > 2) {
    return messages.fail(kUsage, "give one tariff set for both sides, or one for each");
  }
  if (againstExpected && !options.tariffs.empty()) {
    return messages.fail(kUsage, "--tariffs prices the results of two table sets, not --expected");
  }
  return kSuccess;
}

// What the money of the comparison is in: the sets must count it alike.
ExitStatus CheckMoneyTerms(const PreparedInput& in, const CommandMessages& messages,
                           std::optional<host::MoneyTerms>& terms) {
  if (in.tariffs.empty()) return ExitStatus::kSuccess;
  const host::TariffManifest& before = in.tariffs.front()->manifest();
  const host::TariffManifest& after = in.tariffs.back()->manifest();
  if (before.currency != after.currency || before.decimals != after.decimals) {
    return messages.fail(ExitStatus::kUsage, "the tariff sets count money in " + before.currency +
                                                 " with " + std::to_string(before.decimals) +
                                                 " decimals and in " + after.currency + " with " +
                                                 std::to_string(after.decimals) +
                                                 ": what moved between them cannot be told");
  }
  terms = host::MoneyTerms{before.currency, before.decimals, before.name, after.name};
  return ExitStatus::kSuccess;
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
        pricings_(PricingsOf(in)),
        groupers_(GroupersOf(in, rows_, pricings_)),
        form_(FormOf(in, HeaderWithoutLineBreak(rows_, in.layout.separator()))),
        comparer_(*groupers_.front(), *groupers_.back(), *form_, all) {
    if (!pricings_.empty()) comparer_.priceWith(pricings_.front().get(), pricings_.back().get());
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

  // The comparer of the expected responses, or null for two sets.
  host::ExpectedComparer* expected() { return expected_.get(); }
  // Whether the expected responses proved to be another input's, which ends
  // the run.
  bool foreign() const { return expected_ && expected_->foreign(); }

 private:
  // The pricing of each side, whose results it leaves as they are: the first
  // with the first tariff set, the second with the second, then with the
  // first again, for the second side's tables at the old prices. One set
  // prices both sides.
  static std::vector<std::unique_ptr<host::RecordPricing>> PricingsOf(const PreparedInput& in) {
    std::vector<std::unique_ptr<host::RecordPricing>> pricings;
    if (in.tariffs.empty()) return pricings;
    const host::TariffSet* before = in.tariffs.front().get();
    const host::TariffSet* after = in.tariffs.back().get();
    pricings.push_back(in.pricing({before}, false, false));
    pricings.push_back(before == after ? in.pricing({before}, false, false)
                                       : in.pricing({after, before}, false, false));
    return pricings;
  }
  static std::vector<std::unique_ptr<host::BatchGrouper>> GroupersOf(
      PreparedInput& in, const std::optional<host::CsvOutputLayout>& rows,
      const std::vector<std::unique_ptr<host::RecordPricing>>& pricings) {
    std::vector<std::unique_ptr<host::BatchGrouper>> groupers;
    for (size_t i = 0; i < in.sets.size(); ++i) {
      groupers.push_back(
          in.grouper(*in.sets[i], rows, false, i < pricings.size() ? pricings[i].get() : nullptr));
    }
    return groupers;
  }

  const std::optional<host::CsvOutputLayout> rows_;
  const std::vector<std::unique_ptr<host::RecordPricing>> pricings_;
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
                    host::OutputFile& output, WarningWriter& warnings, FirstWarnings& quoted,
                    ProgressBar& progress, host::ComparisonSummary& summary, std::string& error) {
  const bool compress = host::IsGzipName(options.output);
  host::BatchSplitter splitter = in.batches();
  host::WorkerPool pool([&](host::Batch& batch) { return comparison.work(batch); },
                        [&](const host::Batch& batch) { return in.spellsOf(batch); },
                        [&](const host::Batch& batch, const std::string& reason) {
                          return comparison.fail(batch, reason);
                        });
  auto next = [&](host::Batch& batch) {
    if (!splitter.next(batch)) return false;
    warnings.hintAtFirst(in.csvHint(batch));
    comparison.handOut(batch);
    return true;
  };
  auto deliver = [&](host::BatchResult& result) {
    if (!result.warnings.empty()) {
      warnings.warn(result.warnings);
      quoted.keep(result.warnings);
    }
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
    return !comparison.foreign();
  };
  std::cout.flush();
  return pool.start(options.workers(), error) && pool.run(next, deliver, error) && error.empty();
}

std::string Records(uint64_t count) {
  return host::WithThousands(count) + (count == 1 ? " record" : " records");
}

// What the file of expected responses holds beyond the input's records, or
// lacks, said once; false when it did not fit the input.
bool SayHowExpectedFits(const std::string& name, host::ExpectedComparer& expected,
                        const CommandMessages& messages) {
  uint64_t firstLine = 0;
  if (const uint64_t missing = expected.missing(firstLine); missing > 0) {
    messages.say(name + " ends after its " + host::WithThousands(expected.responsesRead()) +
                 " responses: the " + Records(missing) + " from line " + std::to_string(firstLine) +
                 " of the input have none and were not compared");
    return false;
  }
  if (const uint64_t extra = expected.leftOver(firstLine); extra > 0) {
    messages.say(name + " holds " + host::WithThousands(extra) +
                 " responses more than the input has records, from its line " +
                 std::to_string(firstLine));
    return false;
  }
  return true;
}

// What the run found beyond the summary, then the summary, printed and
// written to the files asked for.
ExitStatus Conclude(const CompareOptions& options, Comparison& comparison,
                    const host::InputFile* expectedFile, const host::ComparisonSummary& summary,
                    const host::ReportContext& context, const host::MoneyTerms* money,
                    const CommandMessages& messages) {
  using enum ExitStatus;
  if (comparison.foreign()) {
    // Every record would differ: the summary would only repeat it.
    const host::ForeignResponses& foreign = *comparison.expected()->foreign();
    messages.say(options.expected + " holds the responses of another input: its response to line " +
                 std::to_string(foreign.line) + " is of spell \"" + foreign.expectedId +
                 "\", where the input has spell \"" + foreign.resultId +
                 "\"; the comparison stopped there");
    return kProblemsFound;
  }
  const bool fits = !comparison.expected() ||
                    SayHowExpectedFits(options.expected, *comparison.expected(), messages);
  if (expectedFile && !expectedFile->error().empty()) {
    return messages.fail(kInputOutputFailed, expectedFile->error());
  }
  // An error record is the same on both sides, which is no evidence that
  // they agree on the record.
  const uint64_t uncompared = summary.stats().errorRecords;
  if (uncompared > 0) {
    messages.say(Records(uncompared) + " could not be read or grouped and " +
                 (uncompared == 1 ? "was" : "were") + " not compared (see the warnings)");
  }
  if (!options.quiet) {
    PrintComparisonSummary(std::cerr, summary, context.sides, kTransitionsShown, money);
  }
  std::string error;
  if (!options.report.empty() &&
      !WriteFileWith(
          options.report,
          [&](std::ostream& out) { host::WriteComparisonReport(out, summary, context, money); },
          error)) {
    return messages.fail(kInputOutputFailed, error);
  }
  if (!options.summary.empty() &&
      !WriteFileWith(
          options.summary,
          [&](std::ostream& out) { host::WriteTransitionsCsv(out, summary, money); }, error)) {
    return messages.fail(kInputOutputFailed, error);
  }
  return summary.changed() > 0 || !fits || uncompared > 0 ? kProblemsFound : kSuccess;
}

// The words for the codes of each set, read from its Descriptions.csv when it
// has one; a problem in the file is a warning.
std::vector<host::CodeDescriptions> WordsOf(const PreparedInput& in,
                                            const CommandMessages& messages) {
  std::vector<host::CodeDescriptions> words(in.sets.size());
  for (size_t i = 0; i < in.sets.size(); ++i) {
    const std::string file = host::DescriptionsFile("", in.sets[i]->directory());
    if (file.empty()) continue;
    for (const std::string& problem : words[i].load(file)) messages.warn(problem);
  }
  return words;
}

ExitStatus RunCompare(CompareOptions options) {
  using enum ExitStatus;
  const CommandMessages messages("talvik compare");
  if (const ExitStatus status = CheckForm(options, messages); status != kSuccess) return status;
  const bool againstExpected = !options.expected.empty();
  std::vector<std::string> labels;
  for (std::string& tables : options.tables) {
    LabelledTables labelled = Labelled(tables);
    labels.push_back(std::move(labelled.label));
    tables = std::move(labelled.directory);
  }
  host::ReportContext context;
  context.date = LocalTime();
  context.sides = againstExpected ? host::ComparisonSides{options.expected, SetName(labels, 0)}
                                  : host::ComparisonSides{SetName(labels, 0), SetName(labels, 1)};
  PreparedInput in;
  if (const ExitStatus status = PrepareInput(
          options, againstExpected ? std::vector{options.expected} : std::vector<std::string>{},
          messages, in);
      status != kSuccess) {
    return status;
  }

  std::optional<host::MoneyTerms> money;
  if (const ExitStatus status = CheckMoneyTerms(in, messages, money); status != kSuccess) {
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
  FirstWarnings quoted;
  for (const std::string& note : in.notes) {
    warnings.warn(note);
    quoted.keep(note);
  }
  const std::vector<host::CodeDescriptions> words =
      options.report.empty() ? std::vector<host::CodeDescriptions>() : WordsOf(in, messages);
  if (!words.empty()) {
    context.firstWords = &words.front();
    context.secondWords = &words.back();
  }

  Comparison comparison(in, expectedFile.get(), options.all);
  host::ComparisonSummary summary;
  // The page names a few spells of each transition; the CSV names them all.
  if (options.summary.empty()) summary.keepSpells(host::kSpellsShown);
  if (!in.empty && !CompareRecords(in, options, comparison, *output, warnings, quoted, progress,
                                   summary, error)) {
    progress.clear();
    return messages.fail(kInputOutputFailed, error);
  }
  progress.clear();
  if (!output->close()) return messages.fail(kInputOutputFailed, output->error());
  if (!in.input->error().empty()) return messages.fail(kInputOutputFailed, in.input->error());
  context.warnings = quoted.kept();
  return Conclude(options, comparison, expectedFile.get(), summary, context,
                  money ? &*money : nullptr, messages);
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
                   "A reference-data directory, or NAME=DIR to call it NAME; give two to "
                   "compare them")
      ->allow_extra_args(false);
  command->add_option("--expected", options->expected,
                      "Expected responses to compare one table set's results with");
  command->add_flag("--all", options->all, "Write every record, not only those that differ");
  AddAllowDamagedTablesOption(*command, options->allowDamagedTables, "Compare");
  command->add_option("--report", options->report, "Write the summary as an HTML page");
  command->add_option("--summary", options->summary,
                      "Write the HRG transitions and their spells as CSV");
  AddPricingOptions(*command, options->tariffs, options->dateColumn,
                    "A tariff set (see docs/tariffs.md) to price both sides with; give two, the "
                    "first for A and the second for B, to see the money moved and what moved it",
                    true);
  AddReadingOptions(*command, *options, "Input format: json or csv");
  AddCellOptions(*command, *options);
  AddJobsOption(*command, *options);
  command->add_flag("-q,--quiet", options->quiet, "No progress bar and no summary");
  command->footer(kFooter);
  command->callback([options, &status] { status = RunCompare(*options); });
}

}  // namespace talvik::cli
