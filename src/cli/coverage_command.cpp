// talvik coverage: for table authors, how often each row of a table set's
// trigger and combination tables fired on an input, and the rows that never
// did. The input is grouped as `talvik group` groups it, on worker
// processes, each response explained; the rows its steps name are counted.
#include <unistd.h>

#include <fstream>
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
#include "cli/warning_writer.h"
#include "host/batch/csv_grouper.h"
#include "host/batch/json_lines_grouper.h"
#include "host/batch/worker_pool.h"
#include "host/csv/csv_output_layout.h"
#include "host/report/batch_row_counter.h"
#include "host/report/coverage_table.h"
#include "host/report/fired_rows.h"
#include "host/report/mode_inputs.h"
#include "host/report/observing_processor.h"
#include "host/report/row_reachability.h"
#include "host/report/table_rows.h"
#include "host/report/unranked_values.h"
#include "refdata/reference_data.h"
#include "refdata/table_names.h"

namespace talvik::cli {

namespace {

// The raw string keeps its line breaks and indentation, so wrapping here is part of the text
// handed to footer(). The numbers under "Exit status" repeat the values of ExitStatus and must
// stay in step with it.
const char kFooter[] = R"(Input
  Records read and grouped as talvik group reads and groups them (see its
  --help: JSON lines or CSV, plain or gzip, --format, --mode, --spell-key,
  --episode-key, --separator); each is grouped with its explanation, whose
  steps name the table rows that fired.

Output
  On standard output, per hierarchy and trigger item of the trigger table
  (and for the combination table) the rows, those that fired, and of those
  that never did the ones no request can reach; then every row that never
  fired, with its HRG, its rule set and, when no request can reach it, why
  (shadowed by an earlier row, a rule that cannot hold, an unreferenced
  list: see talvik testgen). -o FILE.csv
  writes every row: Table, Hierarchy, TriggerItem, TriggerValue, Number, Row
  (as explanations name it), RuleSet, GateRuleSet, HRG, Fired (how often),
  FirstSpell (the first spell it fired for), Unreachable (why, when no
  request can reach it).

Exit status
  0  every record was grouped
  1  some records could not be read or grouped (see the warnings)
  2  the command was used wrongly
  3  the tables did not prepare, or a table file is damaged
  4  the input or the output failed, or the workers did)";

// -o fills csv rather than the inherited output, so an empty csv still tells RunCoverage that no
// file was asked for.
struct CoverageOptions : InputOptions {
  std::string csv;
  bool quiet = false;
};

// Works in three stages: list the table rows and those known to be unreachable, group the input
// while adding up the fired rows, then join both by row name for the CSV and the report. Rows,
// grouping and reachability all use the first table set, because counts from another set would not
// match these row names. The options come by value since output is overwritten below.
ExitStatus RunCoverage(CoverageOptions options) {
  using enum ExitStatus;
  const CommandMessages messages("talvik coverage");
  // Set before PrepareInput, which receives the options with the output already settled.
  options.output = options.csv.empty() ? "-" : options.csv;
  PreparedInput in;
  if (const ExitStatus status = PrepareInput(options, {}, messages, in); status != kSuccess) {
    return status;
  }
  ReferenceData data;
  try {
    data.load(in.sets.front()->directory());
  } catch (const LoadError& error) {
    return messages.fail(kTablesFailed, error.detail());
  }
  const TableNames names(data);
  const std::vector<host::TableRow> rows = host::ListTableRows(data, names);
  host::UnreachableRows unreachable =
      host::FindUnreachableRows(data, names, rows, in.sets.front()->directory());

  // The bar goes to standard error, so it is drawn only when that is a terminal; a redirected log
  // stays free of it.
  ProgressBar progress(!options.quiet && isatty(STDERR_FILENO), in.input->size());
  WarningWriter warnings(messages.command(), "", progress);
  for (const std::string& note : in.notes) warnings.warn(note);
  // These stand outside the block so that an empty input still gets a report, with zero records
  // and every row listed as never fired.
  host::FiredRows fired;
  host::GroupStats stats;
  if (!in.empty) {
    const std::optional<host::CsvOutputLayout> layout = in.csvOutputLayout(false);
    // The grouper is given this observer in place of the set's own processor, and the counter
    // reads from the same observer. Both must share one object, or the counter would see none of
    // the responses the grouper causes.
    host::ObservingProcessor observer(in.sets.front()->processor(), {.explained = true});
    std::unique_ptr<host::BatchGrouper> grouper;
    if (layout) {
      grouper = std::make_unique<host::CsvGrouper>(observer, in.layout, *layout, in.catalog,
                                                   in.mode, host::kMaxLineBytes);
    } else {
      grouper = std::make_unique<host::JsonLinesGrouper>(observer, in.catalog, host::kMaxLineBytes);
    }
    host::BatchRowCounter counter(*grouper, observer);
    host::BatchSplitter splitter = in.batches();
    // The callbacks capture locals by reference, so the pool must not outlive this block. Counting
    // happens in the workers; totals reach this process only through the results handed to
    // deliver.
    host::WorkerPool pool([&](host::Batch& batch) { return counter.count(batch); },
                          [&](const host::Batch& batch) { return in.spellsOf(batch); },
                          [&](const host::Batch& batch, const std::string& reason) {
                            return counter.fail(batch, reason);
                          });
    std::string error;
    auto next = [&](host::Batch& batch) {
      if (!splitter.next(batch)) return false;
      warnings.hintAtFirst(in.csvHint(batch));
      return true;
    };
    // Runs once for each result and adds it to the totals. Returning false with error set reports
    // a tally that cannot be decoded, since going on would give counts that are too low.
    auto deliver = [&](host::BatchResult& result) {
      if (!result.warnings.empty()) warnings.warn(result.warnings);
      stats.add(result.stats);
      progress.update(stats.records, in.input->position());
      if (fired.decode(result.tally)) return true;
      error = "a worker process sent counts that cannot be read";
      return false;
    };
    // Text still buffered when a process forks is copied into the child and could be printed
    // twice, so the buffer is emptied before the workers start.
    std::cout.flush();
    // run is reached only if start succeeded, and error must also be empty, so a message left by
    // deliver counts as a failure whatever run returns.
    const bool ran =
        pool.start(options.workers(), error) && pool.run(next, deliver, error) && error.empty();
    progress.clear();
    if (!ran) return messages.fail(kInputOutputFailed, error);
    // Batches also stop coming when reading breaks off, so a run that ended well is not enough:
    // without this check a truncated input would pass for a complete one.
    if (!in.input->error().empty()) return messages.fail(kInputOutputFailed, in.input->error());
  }

  // A row that never fired and that nothing above accounts for may have a
  // value its step never reads, which only the grouper can show.
  std::vector<std::string> unaccounted;
  for (const host::TableRow& row : rows) {
    auto it = fired.rows().find(row.name);
    // A row counts as unfired when it has no entry or an entry with a count of zero; the listing
    // at the end applies the same test. Rows that already have a reason are left out.
    if ((it == fired.rows().end() || it->second.count == 0) && !unreachable.contains(row.name)) {
      unaccounted.push_back(row.name);
    }
  }
  host::ModeInputs inputs;
  // Skipped when nothing is left to explain. If the schema does not parse, these rows are still
  // listed as never fired, just without a reason.
  if (!unaccounted.empty() && inputs.parse(in.sets.front()->schema())) {
    unreachable.merge(host::FindUnrankedRows(data, rows, unaccounted, in.sets.front()->directory(),
                                             in.sets.front()->processor(), inputs));
  }

  // The file is written before the report, so a failed write ends the command with nothing on
  // standard output.
  if (!options.csv.empty()) {
    std::ofstream out(options.csv, std::ios::binary | std::ios::trunc);
    if (out) host::WriteCoverageCsv(out, rows, fired, unreachable);
    // Closing writes out what is still buffered, so the stream is tested only afterwards; a full
    // disk may not show until then.
    out.close();
    if (!out) return messages.fail(kInputOutputFailed, "cannot write " + options.csv);
  }
  uint64_t total = 0, hit = 0, beyond = 0;
  std::cout << "rows fired by " << host::WithThousands(stats.records) << " records in "
            << host::WithThousands(stats.total().spells) << " spells:\n";
  for (const host::CoveragePart& part : host::CoverageParts(rows, fired, unreachable)) {
    std::cout << "  " << part.part << ": " << part.fired << " of " << part.rows << " rows fired";
    // A part with 12 rows, 9 fired and 2 unreachable reads "9 of 12 rows fired; 3 never did, 2 of
    // them unreachable". One with all 12 fired stops after the first clause.
    if (part.fired < part.rows) {
      std::cout << "; " << part.rows - part.fired << " never did";
      if (part.unreachable > 0) std::cout << ", " << part.unreachable << " of them unreachable";
    }
    std::cout << "\n";
    total += part.rows;
    hit += part.fired;
    beyond += part.unreachable;
  }
  std::cout << "in all " << hit << " of " << total << " rows fired; " << total - hit
            << " never did, " << beyond << " of them unreachable\n";
  if (hit < total) {
    std::cout << "rows that never fired:\n";
    for (const host::TableRow& row : rows) {
      auto it = fired.rows().find(row.name);
      if (it != fired.rows().end() && it->second.count > 0) continue;
      std::cout << "  " << row.name << " -> " << row.hrg << " (rule set " << row.ruleSet;
      // The gate is named only where it adds something, that is when it is set and differs from
      // the rule set.
      if (!row.gate.empty() && row.gate != row.ruleSet) std::cout << ", gate " << row.gate;
      std::cout << ")";
      if (auto reason = unreachable.find(row.name); reason != unreachable.end()) {
        std::cout << ": unreachable, " << reason->second;
      }
      std::cout << "\n";
    }
  }
  // Flushing first brings a failed write to light, so that it reaches the exit status.
  std::cout.flush();
  if (!std::cout) return messages.fail(kInputOutputFailed, "the output could not be written");
  // Rows that never fired are a finding, not a failure; only error records change the status.
  return stats.errorRecords > 0 ? kProblemsFound : kSuccess;
}

}  // namespace

// The callback runs during parsing, after this function has returned, so it shares ownership of
// the options. status is held by reference and must outlive the parse.
void AddCoverageCommand(CLI::App& app, ExitStatus& status) {
  auto options = std::make_shared<CoverageOptions>();
  CLI::App* command = app.add_subcommand(
      "coverage",
      "Count how often each table row fired on an input, and list those that never did");
  AddInputFileOption(*command, *options);
  AddTablesOption(*command, options->tables);
  command->add_option("-o,--output", options->csv, "Every row with its count, as CSV");
  AddReadingOptions(*command, *options, "Input format: json or csv");
  AddJobsOption(*command, *options);
  AddAllowDamagedTablesOption(*command, options->allowDamagedTables, "Group");
  command->add_flag("-q,--quiet", options->quiet, "No progress bar");
  command->footer(kFooter);
  command->callback([options, &status] { status = RunCoverage(*options); });
}

}  // namespace talvik::cli
