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

#include "cli/command_messages.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/input_options.h"
#include "cli/interrupt_flag.h"
#include "cli/prepared_input.h"
#include "cli/progress_bar.h"
#include "cli/run_summaries.h"
#include "cli/warning_writer.h"
#include "host/batch/batch_grouper.h"
#include "host/batch/record_pricing.h"
#include "host/batch/worker_pool.h"
#include "host/csv/csv_output_layout.h"
#include "host/csv/unpadded_episode_id.h"
#include "host/io/gzip_member.h"
#include "host/io/input_file.h"
#include "host/io/output_file.h"

namespace talvik::cli {

namespace {

// Turns the command line into one run over a whole file: RunGroup prepares input and tables, opens
// the output, writes the CSV header if there is one, and calls GroupRecords. There a splitter cuts
// the input into batches, a pool of worker processes groups them, and ResultWriter receives the
// results in order, writing them and adding up their counts and warnings. CloseOutput then decides
// whether the output gets its final name. An InterruptFlag is shared by these steps, so a signal
// stops both the reading and the writing and is reported at the close.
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
  anything else and standard input: JSON lines; the first warning says so
  when such input begins with a CSV header). Gzip input is expanded.
  A quoted CSV cell may hold the separator but no line break. Blanks around
  a cell are dropped (--no-trim keeps them). Blank lines are no records.
  Columns that are no data item (patient or provider identifiers, local
  fields) are copied to the output rows unchanged (--keep-columns). Columns
  named after what the grouper writes (HRG, Errors, Success, ...) are never
  read: they are copied as Input.<name>, as a key column named to keep is.

Output
  The same format: JSON lines (bytes of a request that are not UTF-8 become
  U+FFFD), or CSV with the key columns, Group,
  Spell.Success, Spell.<item> for each spell output item, Spell.Errors,
  Success, each episode output item, Errors (lists as ";"-separated
  values), the carried columns, the --line-column and with --explain Spell.Why and Why. A name ending in .gz is written gzip-compressed. Every input record
  has exactly one output record: a record that cannot be grouped (not JSON, a
  row with the wrong number of cells, a line over 8 MiB, a JSON spell of more
  episodes than four times the most any mode expects, no method, a response
  over 8 MiB, the most talvik serve answers with) is written as an error
  record (Field "INPUT"; an unknown method gets the grouper's own "PLUGIN"
  error) and a warning names its line. A CSV spell that lost a row
  so is not grouped from the rest: each of its rows is an error record
  (Field "INPUT", naming the lost line). A spell of more than 10000
  rows is grouped in parts, with a warning. Should a worker process fail, its
  work is grouped again, spell by spell, and only a spell the grouper cannot
  get through is written as error records.

Prices (--tariffs DIR)
  Each record is priced with the tariff set in DIR on its activity date
  (--date-column, else the set's one period). A JSON line ends with a
  "Price" member, the rest of it byte for byte as without --tariffs:
    "Price":{"Currency":"XTS","Setting":"non-elective","Date":"2021-04-01",
     "Provider":"RX1","Total":"3363.75"}
  (with --explain its "Components" too, each with its "Inputs" and
  "Arithmetic"); a record without a price has "Reasons" in place of
  "Total", never a total of nought. A CSV spell's price is on its first
  grouped row, before the carried columns: Price.Total, Price.Setting,
  Price.Flags (short-stay, excess-days, unbundled, provider-factor; or the
  reasons there is no price, such as unpriced-hrg) and with --explain
  Price.Why, the breakdown on one line. Records written as error records
  have no price (Reason "unreadable"). A tariff set with faults is refused
  (exit status 3), each fault named with its file and line.

Exit status
  0  every record was read and grouped (grouping errors in the responses,
     such as UZ01Z, are results, not failures)
  1  some records were written as error records (see the warnings)
  2  the command was used wrongly: options, or a CSV header it cannot use
  3  the tables did not prepare, or a table file is damaged (cut short,
     for instance: see talvik tables check; --allow-damaged-tables), or
     the tariff set has faults
  4  the input or output failed, or the workers did, or the run was
     interrupted (SIGINT, SIGTERM); the output is incomplete. A named output
     file is written as FILE.<pid>.part and renamed to FILE only at the end;
     an interrupted run leaves the part file and says how many records it
     holds, and so does an input that fails part way; a failed output or
     failed workers remove it)";

// What `talvik group` takes beyond how it reads its input.
struct GroupOptions : InputOptions {
  // Silences the progress bar and the summary only; warnings do not look at it.
  bool quiet = false;
};

// Writes results as they come, in order, with their warnings and counts.
class ResultWriter {
 public:
  // Output, progress bar and input are kept by reference and must outlive the writer; RunGroup
  // declares all of them before it.
  ResultWriter(const CommandMessages& messages, host::OutputFile& output, bool compress,
               ProgressBar& progress, const host::InputFile& input)
      : output_(output),
        compress_(compress),
        progress_(progress),
        input_(input),
        warnings_(messages.command(), "; the summary counts them", progress) {}

  // The CSV header row, before every result.
  bool writeHeader(const std::string& row) {
    // The header becomes a gzip member of its own. Members written one after another expand as one
    // stream, so the compressed batches can simply follow it.
    return output_.write(compress_ ? host::GzipMember(row) : row);
  }

  // Takes the output text out of `result`, which must not be written again. The counts are added
  // before the write, so after a failed write they include a batch that did not reach the output.
  bool deliver(host::BatchResult& result) {
    if (!result.warnings.empty()) warn(result.warnings);
    stats_.add(result.stats);
    progress_.update(stats_.records, input_.position());
    return output_.writeOwned(std::move(result.output));
  }

  // The run's own notes and the warnings of the batches both pass through here, so one
  // WarningWriter handles them together with the progress bar.
  void warn(std::string_view text) { warnings_.warn(text); }
  void hintAtFirst(std::string hint) { warnings_.hintAtFirst(std::move(hint)); }

  const host::GroupStats& stats() const { return stats_; }

 private:
  // The members are initialised in this order, whatever order the constructor lists them in.
  host::OutputFile& output_;
  const bool compress_;
  ProgressBar& progress_;
  const host::InputFile& input_;
  host::GroupStats stats_;
  WarningWriter warnings_;
};

// What the worker processes that died cost: the workers replaced, and the
// batches grouped again spell by spell.
struct WorkerLosses {
  // Both counts are filled by GroupRecords even when the run failed, but RunGroup reports them
  // only after the output was closed successfully.
  uint64_t replaced = 0;
  uint64_t splitBatches = 0;
};

// Groups the records on the workers and hands the results to `writer` in
// order, until the input ends or a signal arrives. False, with `error` set,
// when the workers or the output failed.
bool GroupRecords(PreparedInput& in, const std::optional<host::CsvOutputLayout>& rows,
                  const GroupOptions& options, const InterruptFlag& interrupt, ResultWriter& writer,
                  WorkerLosses& losses, std::string& error) {
  // Declared before the grouper, which gets a plain pointer to it, so that it is destroyed after
  // the grouper. Without tariffs the pointer is null and nothing is priced.
  std::unique_ptr<host::RecordPricing> pricing;
  if (!in.tariffs.empty()) pricing = in.pricing({in.tariffs.front().get()}, options.explain, true);
  const std::unique_ptr<host::BatchGrouper> grouper =
      in.grouper(*in.sets.front(), rows, options.explain, pricing.get());
  // Must give the same answer as the flag RunGroup passes to ResultWriter, or the header and the
  // batches would differ in compression. Both ask IsGzipName about the same output name.
  const bool compress = host::IsGzipName(options.output);
  host::BatchSplitter splitter = in.batches();
  // The callbacks group a batch, cut a batch into its spells, and make the error records for one
  // that could not be grouped. They capture locals by reference, so the pool is declared after
  // everything they use and is destroyed first.
  host::WorkerPool pool(
      [&](host::Batch& batch) { return host::GroupBatch(*grouper, batch, compress); },
      [&](const host::Batch& batch) { return in.spellsOf(batch); },
      [&](const host::Batch& batch, const std::string& reason) {
        host::BatchResult result;
        grouper->fail(batch, reason, result);
        // An error result does not pass through GroupBatch, so it is compressed here. Empty output
        // stays empty and adds no gzip member.
        if (compress && !result.output.empty()) result.output = host::GzipMember(result.output);
        return result;
      });
  auto next = [&](host::Batch& batch) {
    // The signal is looked at first, so that no further batch is taken from the input once one has
    // arrived.
    if (interrupt.received() || !splitter.next(batch)) return false;
    writer.hintAtFirst(in.csvHint(batch));
    return true;
  };
  // After a signal, results that are already grouped are dropped, so the record count reported by
  // CloseOutput stays that of the results handed to the writer.
  auto deliver = [&](host::BatchResult& result) {
    return !interrupt.received() && writer.deliver(result);
  };
  // A forked process inherits a copy of any unwritten buffer, and text left in it could be printed
  // once more by each worker.
  std::cout.flush();
  // When the workers do not start, `run` is not called and `error` keeps the reason from `start`.
  const bool ran = pool.start(options.workers(), error) && pool.run(next, deliver, error);
  losses = {pool.replacedWorkers(), pool.splitBatches()};
  return ran;
}

// Only 1 takes the singular: "0 records", "1 record", "2 records".
std::string RecordCount(uint64_t records) {
  return std::to_string(records) + (records == 1 ? " record" : " records");
}

// Closes the output under its name when the run got through the input, else
// leaves it as a part file and says so.
ExitStatus CloseOutput(host::OutputFile& output, const InterruptFlag& interrupt,
                       const host::InputFile& input, const host::GroupStats& stats,
                       const CommandMessages& messages) {
  using enum ExitStatus;
  // A signal is reported ahead of an input error when both occurred. The value is the signal's
  // number, or 0 when none came, and whatever is not SIGINT is named SIGTERM.
  if (const int signal = interrupt.received()) {
    const std::string where = output.closeIncomplete();
    return messages.fail(kInputOutputFailed, std::string("interrupted by ") +
                                                 (signal == SIGINT ? "SIGINT" : "SIGTERM") + ": " +
                                                 RecordCount(stats.records) + " written to " +
                                                 where + "; the output is incomplete");
  }
  if (!input.error().empty()) {
    // The records read before are kept, but never under the name of a
    // finished run.
    const std::string where = output.closeIncomplete();
    return messages.fail(kInputOutputFailed, input.error() + "; " + RecordCount(stats.records) +
                                                 " read before are in " + where +
                                                 "; the output is incomplete");
  }
  // Closing can itself fail, so the run counts as successful only after this call, not after the
  // last write.
  if (!output.close()) return messages.fail(kInputOutputFailed, output.error());
  return kSuccess;
}

// The output is opened only after the input and tables were prepared, so a run refused for its
// options, header or tables leaves an existing output untouched.
ExitStatus RunGroup(const GroupOptions& options) {
  using enum ExitStatus;
  const auto started = std::chrono::steady_clock::now();
  const CommandMessages messages("talvik group");
  PreparedInput in;
  if (const ExitStatus status = PrepareInput(options, {}, messages, in); status != kSuccess) {
    return status;
  }

  // From here a signal stops the run between two results, not in the middle.
  InterruptFlag interrupt;
  std::string error;
  const std::unique_ptr<host::OutputFile> output = host::OutputFile::Open(options.output, error);
  if (!output) return messages.fail(kInputOutputFailed, error);
  // The bar is drawn only when standard error is a terminal, so a redirected log does not fill up
  // with it. The input's size is what the position given in `deliver` is measured against.
  ProgressBar progress(!options.quiet && isatty(STDERR_FILENO), in.input->size());
  ResultWriter writer(messages, *output, host::IsGzipName(options.output), progress, *in.input);
  // Notes from the preparation go through the writer, not straight to `messages`, so that they are
  // handled like the warnings of the batches.
  for (const std::string& note : in.notes) writer.warn(note);
  const std::optional<host::CsvOutputLayout> rows =
      in.csvOutputLayout(options.explain, !in.tariffs.empty());
  // Written before any worker is started, which puts the header ahead of every result. Without a
  // CSV layout there is no header, and an empty input that has a layout still gets one.
  if (rows && !writer.writeHeader(rows->headerRow(in.layout.separator()))) {
    return messages.fail(kInputOutputFailed, output->error());
  }

  WorkerLosses losses;
  // An empty input starts no workers but still goes on to CloseOutput, so the output is finished
  // under its name. A failure returns before CloseOutput, and the output does not get that name.
  if (!in.empty && !GroupRecords(in, rows, options, interrupt, writer, losses, error)) {
    // The bar is removed before the message is written, or both would share a line of the
    // terminal.
    progress.clear();
    return messages.fail(kInputOutputFailed, error);
  }
  progress.clear();
  // The count is complete only after the last result, so this warning comes after the grouping and
  // is given once for the whole run.
  if (const uint64_t unpadded = writer.stats().unpaddedEpisodeIds; unpadded > 0) {
    writer.warn(host::UnpaddedEpisodeIdWarning(unpadded));
  }
  // Everything after this point only reports. An interrupted or failed run has returned by now and
  // prints no summary.
  if (const ExitStatus status =
          CloseOutput(*output, interrupt, *in.input, writer.stats(), messages);
      status != kSuccess) {
    return status;
  }
  // Lost workers alone do not change the exit status; only the error records that may come of them
  // do, through the count tested at the end.
  if (losses.replaced > 0) {
    messages.warn(std::to_string(losses.replaced) +
                  " worker processes stopped and were replaced; " +
                  std::to_string(losses.splitBatches) +
                  " batches they were grouping were grouped again spell by spell, and any spell "
                  "the grouper stopped on is written as error records");
  }
  if (!options.quiet) {
    // The clock was started before the preparation, so the time shown includes reading the tables
    // and is longer than the grouping alone.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The summary goes to standard error because the results themselves may be on standard output.
    PrintSummary(std::cerr, writer.stats(), seconds);
  }
  // The output is complete either way: kProblemsFound says that some of its records are error
  // records, while grouping errors inside a response do not count here.
  return writer.stats().errorRecords > 0 ? kProblemsFound : kSuccess;
}

}  // namespace

void AddGroupCommand(CLI::App& app, ExitStatus& status) {
  // The parser writes into this object and the callback reads it later, so both share it; a local
  // would be destroyed when this function returns.
  auto options = std::make_shared<GroupOptions>();
  CLI::App* command = app.add_subcommand(
      "group", "Group a file of activity records (JSON lines or CSV, plain or gzip) on every core");
  AddInputFileOption(*command, *options);
  command->add_option("-o,--output", options->output, "Output file (default: standard output)");
  AddTablesOption(*command, options->tables);
  AddReadingOptions(*command, *options, "Input and output format: json or csv");
  AddCellOptions(*command, *options);
  AddJobsOption(*command, *options);
  AddAllowDamagedTablesOption(*command, options->allowDamagedTables, "Group");
  command->add_flag("--explain", options->explain,
                    "Explain each result: JSON lines get an \"Explain\" member on the spell and "
                    "each episode (as CS_ProcessExplained writes), CSV rows the columns "
                    "Spell.Why and Why, the path on one line");
  // The same two options exist in the explain command; here the date column is passed on through
  // the input options, which PrepareInput reads.
  AddPricingOptions(*command, options->tariffs, options->dateColumn,
                    "Price each record with the tariff set in DIR (see docs/tariffs.md): JSON "
                    "lines end with a \"Price\" member, CSV rows get the columns Price.Total, "
                    "Price.Setting, Price.Flags and with --explain Price.Why");
  command->add_flag("-q,--quiet", options->quiet,
                    "No progress bar and no summary (warnings are still written)");
  command->footer(kFooter);
  // Runs the whole command while the command line is being parsed and leaves the result in
  // `status`, which the caller must keep alive until then.
  command->callback([options, &status] { status = RunGroup(*options); });
}

}  // namespace talvik::cli
