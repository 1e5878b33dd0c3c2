// talvik report: a casemix and data-quality report of an extract before it is
// submitted. The records are grouped as `talvik group` groups them, on worker
// processes (or read as they are when they are `talvik group` output); each
// worker tallies its batches (HRGs, errors, findings, prices) and the command
// sums the tallies in input order, then writes one HTML page and, when asked,
// the same tables as CSV with the index of every spell behind every count,
// streamed as it comes.
#include <sys/stat.h>
#include <unistd.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_messages.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/input_options.h"
#include "cli/prepared_input.h"
#include "cli/progress_bar.h"
#include "cli/warning_writer.h"
#include "host/batch/csv_grouper.h"
#include "host/batch/json_lines_grouper.h"
#include "host/batch/worker_pool.h"
#include "host/compare/record_form.h"
#include "host/csv/csv_codec.h"
#include "host/csv/csv_output_layout.h"
#include "host/explain/code_descriptions.h"
#include "host/io/output_file.h"
#include "host/pricing/tariff_set.h"
#include "host/report/batch_reporter.h"
#include "host/report/mode_inputs.h"
#include "host/report/observing_processor.h"
#include "host/report/report_csv.h"
#include "host/report/report_figures.h"
#include "host/report/report_page.h"
#include "host/report/report_tally.h"
#include "host/report/spell_index.h"

namespace talvik::cli {

namespace {

constexpr size_t kWarningsQuoted = 10;

// Shown below the options in --help. Its exit statuses describe what ReportOn and RunReport
// return, so a changed return there needs a change here.
const char kFooter[] = R"(Input
  The records to report on, read and grouped as talvik group reads and groups
  them (see its --help: JSON lines or CSV, plain or gzip, --format, --mode,
  --spell-key, --episode-key, --separator). Input that is talvik group's
  output (JSON responses, or CSV with Spell.Success) is read as it is,
  without grouping; a JSON response does not name its method, so the method
  is the one whose items fit it. --baseline OTHER_INPUT is read the same way
  and each figure is shown beside the baseline's.

Output
  -o REPORT.html: one self-contained page (no network, charts drawn as
  inline SVG): per grouping method the records, spells, share grouped and the
  HRGs with their words (from the tables' Descriptions.csv), largest first;
  every error by field and message with its count, most frequent values and
  first spells; the findings to fix before submission, numbered, each with
  a severity (must fix, should check, for information), a count and its
  first spells and lines: codes written with a dot or in small letters,
  episode Ids refused only for a missing leading zero, dates not written as
  CCYYMMDD, spells whose rows are not consecutive, columns the grouper does
  not read. With --tariffs DIR: the stays against trim points per HRG and
  setting (short stay, within, beyond; a histogram) and the money per HRG
  with the share paid for days beyond trim points. With --baseline: the
  largest shifts in HRG shares and error rates first.
  --csv DIR: the same tables as CSV (methods, hrgs, errors, findings, stays,
  money, unpriced, shifts) and spells.csv, every spell behind every count
  (Figure, Method, Key, Detail, SpellId, Line), written as the run goes.
  talvik explain --id ID INPUT explains one spell.

Exit status
  0  the report was written and lists nothing that must be fixed
  1  the report was written; it lists findings that must be fixed, or
     records that could not be read or grouped
  2  the command was used wrongly
  3  the tables did not prepare, a table file is damaged, or the tariff set
     has faults (see talvik tariffs check)
  4  an input or the output failed, or the workers did)";

struct ReportOptions : InputOptions {
  std::string tariffs;
  std::string baseline;
  std::string csv;
  bool quiet = false;
};

// Returns an empty string when localtime_r fails, because text starts out empty and strftime is
// then skipped.
std::string LocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = "";
  if (localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// Whether the records are `talvik group` output: a CSV header with its
// Spell.Success column, or a first JSON record that is a response (it has
// "Success" and no "Group").
bool IsGroupOutput(const PreparedInput& in, const host::Batch& first) {
  if (in.csv) {
    const std::vector<std::string>& header = in.layout.header();
    return std::find(header.begin(), header.end(), "Spell.Success") != header.end();
  }
  std::string_view rest = first.text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    // Blank lines are passed over, so the first line with content decides for the whole input;
    // later records are not checked.
    if (host::IsBlankLine(line)) continue;
    rapidjson::Document record;
    // The iterative parser keeps its state off the call stack, so a deeply nested record cannot
    // overflow it. A line that does not parse leaves the document null, so IsObject() is false and
    // the input goes on to be grouped.
    record.Parse<rapidjson::kParseIterativeFlag>(line.data(), line.size());
    return record.IsObject() && record.HasMember("Success") && !record.HasMember("Group");
  }
  return false;
}

// How the records a report reads come back as responses: the CSV the
// grouper writes (or the input, when it is that CSV) or JSON lines.
std::unique_ptr<host::RecordForm> FormOf(const PreparedInput& in,
                                         const std::optional<host::CsvOutputLayout>& rows,
                                         bool groupOutput) {
  if (!in.csv) return std::make_unique<host::JsonLinesForm>(in.catalog);
  const host::CsvInputLayout& layout = in.layout;
  // Each comparison adds 0 or 1, as a negative column means the key is absent: a spell key at
  // column 0 and an episode key at -1 give 1.
  const size_t keys = (layout.spellKeyColumn() >= 0) + (layout.episodeKeyColumn() >= 0);
  std::string header;
  if (groupOutput) {
    for (const std::string& name : layout.header()) {
      if (!header.empty()) header += layout.separator();
      host::AppendCsvCell(header, name, layout.separator());
    }
  } else {
    // This branch needs `rows` to hold a layout: the records will come back in the grouper's
    // columns, not the input's.
    header = rows->headerRow(layout.separator());
    // Takes off the row's final line end, which the header joined above does not have either.
    header.pop_back();
  }
  return std::make_unique<host::CsvRowForm>(header, layout.separator(), keys,
                                            layout.spellKeyColumn() >= 0, in.catalog);
}

// One input reported on: its tally, the run's first warnings and, when given,
// the spell index rows written to `index`.
struct InputRun {
  host::ReportTally tally;
  std::vector<std::string> warnings;
  bool groupOutput = false;
  // JSON responses, which do not name their grouping method: it is inferred.
  bool methodsInferred = false;
  // Filled in before an empty input returns early, as RunReport looks there for the code
  // descriptions even when there are no records.
  std::string tablesDirectory;
};

class FirstWarnings {
 public:
  // The limit counts what `into` already holds, so it spans calls: with 8 lines kept, a text of 5
  // lines adds 2. A closing newline adds no empty entry, as the loop ends once the text is used
  // up.
  void keep(std::string_view text, std::vector<std::string>& into) {
    while (!text.empty() && into.size() < kWarningsQuoted) {
      const size_t end = text.find('\n');
      into.emplace_back(text.substr(0, end));
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
  }
};

// Takes one input from preparation to a finished tally in `run`. The first batch is read early to
// tell what the input is; that choice fixes the grouper and the form, which the reporter uses on
// the batches, and `deliver` then adds up the counts the workers send back. `index` may be null,
// in which case no spell rows are asked for or written. A failure returns its status and can leave
// `run` partly filled.
ExitStatus ReportOn(const ReportOptions& options, const std::string& input,
                    const std::vector<std::string>& alsoRead, const host::TariffSet* tariffs,
                    host::OutputFile* index, const CommandMessages& messages, InputRun& run) {
  using enum ExitStatus;
  // Copies only the InputOptions part, so the baseline is read with the same options as the input
  // and just the path differs.
  InputOptions reading = options;
  reading.input = input;
  PreparedInput in;
  if (const ExitStatus status = PrepareInput(reading, alsoRead, messages, in); status != kSuccess) {
    return status;
  }
  run.tablesDirectory = in.sets.front()->directory();
  host::ModeInputs inputs;
  if (!inputs.parse(in.sets.front()->schema())) {
    return messages.fail(kTablesFailed, "the schema of the tables in " +
                                            in.sets.front()->directory() + " cannot be read");
  }
  // The bar is drawn only when standard error is a terminal, so a redirected log gets no control
  // sequences from it.
  ProgressBar progress(!options.quiet && isatty(STDERR_FILENO), in.input->size());
  WarningWriter warnings(messages.command(), "", progress);
  FirstWarnings quoted;
  for (const std::string& note : in.notes) {
    warnings.warn(note);
    quoted.keep(note, run.warnings);
  }
  // An empty input is no failure: the tally stays at zero and RunReport still writes the page.
  if (in.empty) return kSuccess;

  host::BatchSplitter splitter = in.batches();
  host::Batch first;
  // `first` is taken now so that its contents can be looked at; `held` says that it has still to
  // be handed to the pool.
  bool held = splitter.next(first);
  run.groupOutput = held && IsGroupOutput(in, first);
  run.methodsInferred = run.groupOutput && !in.csv;
  const std::optional<host::CsvOutputLayout> rows = in.csvOutputLayout(false);
  host::ObservingProcessor observer(in.sets.front()->processor(),
                                    {.explained = false, .pricingItems = tariffs != nullptr});
  std::unique_ptr<host::BatchGrouper> grouper;
  // `grouper` stays null for group output, which has its results already; the reporter then gets
  // no observer either.
  if (!run.groupOutput) {
    if (rows) {
      grouper = std::make_unique<host::CsvGrouper>(observer, in.layout, *rows, in.catalog, in.mode,
                                                   host::kMaxLineBytes);
    } else {
      grouper = std::make_unique<host::JsonLinesGrouper>(observer, in.catalog, host::kMaxLineBytes);
    }
  }
  const std::unique_ptr<host::RecordForm> form = FormOf(in, rows, run.groupOutput);
  // Holds pointers to locals of this function, so `in`, `inputs` and `form` must stay alive and in
  // place until the pool has finished.
  host::ReportReading how;
  how.catalog = &in.catalog;
  how.inputs = &inputs;
  how.csv = in.csv ? &in.layout : nullptr;
  how.form = form.get();
  how.groupOutput = run.groupOutput;
  how.tariffs = tariffs;
  how.spellIndex = index != nullptr;
  host::BatchReporter reporter(grouper.get(), run.groupOutput ? nullptr : &observer, how);

  // The first function reports on a batch, the second splits a batch into its spells, so that one
  // whose worker stopped can be tried again spell by spell, and the third makes the result for
  // records that failed, with the reason.
  host::WorkerPool pool([&](host::Batch& batch) { return reporter.report(batch); },
                        [&](const host::Batch& batch) { return in.spellsOf(batch); },
                        [&](const host::Batch& batch, const std::string& reason) {
                          return reporter.fail(batch, reason);
                        });
  // Hands out the batch read ahead, exactly once, and then continues with the splitter; without
  // this the first records would be missing from the report.
  auto next = [&](host::Batch& batch) {
    if (held) {
      batch = std::move(first);
      held = false;
    } else if (!splitter.next(batch)) {
      return false;
    }
    warnings.hintAtFirst(in.csvHint(batch));
    return true;
  };
  std::string error;
  // Takes in one batch's result: its warnings, then its counts, then its spell rows. Returning
  // false tells the pool that this failed.
  auto deliver = [&](host::BatchResult& result) {
    if (!result.warnings.empty()) {
      warnings.warn(result.warnings);
      quoted.keep(result.warnings, run.warnings);
    }
    run.tally.stats().add(result.stats);
    if (!run.tally.decode(result.tally)) {
      error = "a worker process sent counts that cannot be read";
      return false;
    }
    progress.update(run.tally.stats().records, in.input->position());
    // A failed index write returns false with `error` left empty; the message after the run relies
    // on that to take its text from the index instead.
    return index == nullptr || result.output.empty() || index->write(result.output);
  };
  // Flushed before the worker processes start, because a forked child carries a copy of the
  // unwritten buffer and could print it a second time.
  std::cout.flush();
  const bool ran =
      pool.start(options.workers(), error) && pool.run(next, deliver, error) && error.empty();
  progress.clear();
  if (!ran) {
    return messages.fail(kInputOutputFailed, error.empty() && index ? index->error() : error);
  }
  // A read error can look like the end of the input to the splitter, so a run that finished is
  // still checked for one; otherwise a report on part of the input would pass as complete.
  if (!in.input->error().empty()) return messages.fail(kInputOutputFailed, in.input->error());
  if (pool.replacedWorkers() > 0) {
    messages.warn(std::to_string(pool.replacedWorkers()) +
                  " worker processes stopped and were replaced; their batches were reported on "
                  "again spell by spell");
  }
  return kSuccess;
}

bool MakeFolder(const std::string& folder, std::string& error) {
  struct stat info {};
  if (stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    error = folder + " is not a folder";
    return false;
  }
  // mkdir makes just the last part of the path: for out/csv, out must exist already. The umask
  // narrows the 0777.
  if (mkdir(folder.c_str(), 0777) != 0) {
    error = "cannot make the folder " + folder;
    return false;
  }
  return true;
}

// Does the quick checks (same file, tariffs, folder) before the long runs, then tallies the input
// and the baseline one after the other, writes the page, then the CSV tables, and last derives the
// exit status from the input's findings and error records. An early return leaves the later
// outputs unwritten.
ExitStatus RunReport(const ReportOptions& options) {
  using enum ExitStatus;
  const auto started = std::chrono::steady_clock::now();
  const CommandMessages messages("talvik report");
  if (!options.baseline.empty() && host::SameFile(options.input, options.baseline)) {
    return messages.fail(kUsage, "the baseline is the input itself: " + options.baseline);
  }
  std::unique_ptr<host::TariffSet> tariffs;
  if (!options.tariffs.empty()) {
    std::vector<host::TariffFault> faults;
    tariffs = host::TariffSet::load(options.tariffs, faults);
    if (!tariffs) {
      // The first fault is quoted only when there is one, as front() on an empty vector is
      // undefined.
      return messages.fail(kTablesFailed,
                           options.tariffs + " has " + std::to_string(faults.size()) +
                               (faults.size() == 1 ? " fault" : " faults") +
                               (faults.empty() ? "" : ", the first: " + faults.front().text()) +
                               " (talvik tariffs check " + options.tariffs + " lists them all)");
    }
  }
  std::string error;
  if (!options.csv.empty() && !MakeFolder(options.csv, error)) {
    return messages.fail(kInputOutputFailed, error);
  }
  // Past the block below, this is set exactly when --csv was given, so later steps test `index`
  // instead of the option.
  std::unique_ptr<host::OutputFile> index;
  if (!options.csv.empty()) {
    // Opened before the records are read, since its rows are written batch by batch during the
    // run.
    index = host::OutputFile::Open(options.csv + "/" + std::string(host::kSpellIndexFile), error);
    if (!index || !index->write(host::kSpellIndexHeader)) {
      return messages.fail(kInputOutputFailed, index ? index->error() : error);
    }
  }

  InputRun run;
  const std::vector<std::string> alsoRead =
      options.baseline.empty() ? std::vector<std::string>{} : std::vector{options.baseline};
  if (const ExitStatus status =
          ReportOn(options, options.input, alsoRead, tariffs.get(), index.get(), messages, run);
      status != kSuccess) {
    return status;
  }
  std::optional<InputRun> baseline;
  if (!options.baseline.empty()) {
    baseline.emplace();
    // The baseline gets no index, so the spell rows are those of the input alone.
    if (const ExitStatus status = ReportOn(options, options.baseline, {options.input},
                                           tariffs.get(), nullptr, messages, *baseline);
        status != kSuccess) {
      return status;
    }
  }

  host::CodeDescriptions words;
  const std::string wordsFile = host::DescriptionsFile("", run.tablesDirectory);
  if (!wordsFile.empty()) {
    // Trouble with the descriptions is only warned about; the report is written regardless.
    for (const std::string& problem : words.load(wordsFile)) messages.warn(problem);
  }
  host::ReportPageContext context;
  context.input = options.input;
  context.baseline = options.baseline;
  context.tables = options.tables.empty() ? "the demonstration tables" : options.tables.front();
  context.date = LocalTime();
  context.groupOutput = run.groupOutput;
  // One flag covers both inputs: it is set when the methods of either were inferred.
  context.methodsInferred = run.methodsInferred || (baseline && baseline->methodsInferred);
  if (tariffs) {
    context.tariffs = tariffs->manifest().name.empty() ? options.tariffs : tariffs->manifest().name;
    context.currency = tariffs->manifest().currency;
    context.decimals = tariffs->manifest().decimals;
  }
  // Null tells the page that no descriptions file was found. Otherwise this points to a local, so
  // `context` must not outlive `words`.
  context.words = wordsFile.empty() ? nullptr : &words;
  context.warnings = run.warnings;
  context.warningCount = run.tally.stats().warnings;
  context.csvFolder = options.csv;
  // Null without a baseline; otherwise it points into `baseline`, which must keep its value until
  // the findings are counted.
  const host::ReportTally* before = baseline ? &baseline->tally : nullptr;

  // Opened only after both inputs have been read, so a run that fails returns before it reaches
  // the report file.
  const std::unique_ptr<host::OutputFile> page = host::OutputFile::Open(options.output, error);
  if (!page) return messages.fail(kInputOutputFailed, error);
  std::ostringstream html;
  host::WriteReportPage(html, run.tally, before, context);
  // Closing can bring up a write error held back until then, so its result is checked just as the
  // write's is; the index below is treated the same way.
  if (!page->write(html.str()) || !page->close()) {
    return messages.fail(kInputOutputFailed, page->error());
  }
  if (index) {
    if (!index->close()) return messages.fail(kInputOutputFailed, index->error());
    if (!host::WriteReportCsv(options.csv, run.tally, before, context, error)) {
      return messages.fail(kInputOutputFailed, error);
    }
  }

  const std::vector<host::NumberedFinding> findings = host::NumberedFindings(run.tally, before);
  const size_t mustFix = static_cast<size_t>(std::count_if(
      findings.begin(), findings.end(),
      [](const host::NumberedFinding& f) { return f.severity == host::Severity::kMustFix; }));
  if (!options.quiet) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const host::GroupStats& stats = run.tally.stats();
    // The time is rounded to one decimal by cutting to a whole number of tenths: 12.34 s gives
    // 123.9, cut to 123 and printed as 12.3.
    std::cerr << host::WithThousands(stats.records) << " records in "
              << host::WithThousands(stats.total().spells) << " spells, "
              << host::WithThousands(stats.total().successful) << " grouped without an error; "
              << findings.size() << (findings.size() == 1 ? " finding" : " findings") << " ("
              << mustFix << " must fix); report " << options.output
              << (options.csv.empty() ? "" : ", tables in " + options.csv) << " ("
              << static_cast<int>(seconds * 10 + 0.5) / 10.0 << " s)\n";
  }
  // Records that could not be read or grouped count even when no finding must be fixed: 0 must fix
  // and 3 error records return kProblemsFound. The outputs are already written by then.
  return mustFix > 0 || run.tally.stats().errorRecords > 0 ? kProblemsFound : kSuccess;
}

}  // namespace

// The callback holds a share of `options`, since the parser fills and reads them after this
// function has returned. `status` is captured by reference, so it must live until parsing is over.
void AddReportCommand(CLI::App& app, ExitStatus& status) {
  auto options = std::make_shared<ReportOptions>();
  CLI::App* command = app.add_subcommand(
      "report", "Write a casemix and data-quality report of an extract (HTML, and CSV)");
  AddInputFileOption(*command, *options);
  command->add_option("-o,--output", options->output, "The report page (HTML)")->required();
  AddTablesOption(*command, options->tables);
  command->add_option("--tariffs", options->tariffs,
                      "A tariff set: the stays against trim points and the money per HRG");
  command->add_option("--baseline", options->baseline,
                      "Another input (last submission, say) to show each figure beside");
  command->add_option("--csv", options->csv,
                      "A folder for the tables as CSV and every spell behind every count");
  AddReadingOptions(*command, *options, "Input format: json or csv");
  AddJobsOption(*command, *options);
  AddAllowDamagedTablesOption(*command, options->allowDamagedTables, "Report");
  command->add_flag("-q,--quiet", options->quiet, "No progress bar and no summary");
  command->footer(kFooter);
  command->callback([options, &status] { status = RunReport(*options); });
}

}  // namespace talvik::cli
