// talvik testgen: for table authors, synthetic requests (no patient data)
// that between them fire every row of a table set that a request can reach,
// and the rows none can, each with why. Grouped with `talvik group`, they
// give a test pack: the requests and their expected responses, which
// `talvik compare --expected` holds a build or a table set to.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_messages.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/input_options.h"
#include "cli/prepared_input.h"
#include "host/io/output_file.h"
#include "host/report/mode_inputs.h"
#include "host/report/request_generator.h"
#include "host/report/row_reachability.h"
#include "host/report/table_rows.h"
#include "host/report/unranked_values.h"
#include "refdata/reference_data.h"
#include "refdata/table_names.h"

namespace talvik::cli {

namespace {

// A raw string, so the help shows these line breaks and indents exactly as typed. Its exit status
// list describes what RunTestgen returns and has to change along with it.
const char kFooter[] = R"(Output
  -o FILE: JSON lines, one request a line as CS_Process takes it (Ids TG-1,
  TG-2, ...), each of one episode made of the schema's defaults and codes of
  the tables. Together they fire every row of the trigger and combination
  tables that the generator could reach (talvik coverage --tables DIR FILE
  shows it). On standard output: how many rows they fire, every row no
  request can reach with why (shadowed by an earlier row, a rule that cannot
  hold, an unreferenced list: no grouping step reads the hierarchy by the
  trigger item, an unranked value: the step reads the hierarchy only by the
  code ranked highest in a list that does not rank it), and every row the
  generator did not reach.

A test pack for a table set
  talvik testgen --tables DIR -o pack.jsonl
  talvik group --tables DIR pack.jsonl -o pack.expected.jsonl
  talvik compare --tables DIR --expected pack.expected.jsonl pack.jsonl

Exit status
  0  every row that a request can reach is fired by the requests
  1  some rows were not reached (listed), though no reason was found
  2  the command was used wrongly
  3  the tables did not prepare, or a table file is damaged
  4  the output could not be written)";

// Filled by CLI11 while it parses the command line and read by RunTestgen once the subcommand's
// callback runs.
struct TestgenOptions {
  std::vector<std::string> tables;
  bool allowDamagedTables = false;
  std::string output;
};

// Prepares the tables, works out which rows cannot fire, generates requests for the others, writes
// the requests and then prints the summary. Each failure returns at once with its own status, so
// the summary appears only after the output has closed without error.
ExitStatus RunTestgen(const TestgenOptions& options) {
  using enum ExitStatus;
  const CommandMessages messages("talvik testgen");
  std::vector<std::unique_ptr<host::TableSet>> sets;
  if (const ExitStatus status =
          PrepareTableSets(options.tables, options.allowDamagedTables, messages, sets);
      status != kSuccess) {
    return status;
  }
  // front() needs a non-empty vector, so this has to stay behind the status check. The reference
  // stays valid because `sets` owns the table set until the function returns.
  host::TableSet& set = *sets.front();
  host::ModeInputs inputs;
  if (!inputs.parse(set.schema())) {
    return messages.fail(kTablesFailed,
                         "the schema of the tables in " + set.directory() + " cannot be read");
  }
  // The tables are loaded from the set's directory apart from its processor, because the row list
  // and the reachability checks read the tables themselves, while the generator works through the
  // processor.
  ReferenceData data;
  try {
    data.load(set.directory());
  } catch (const LoadError& error) {
    return messages.fail(kTablesFailed, error.detail());
  }
  const TableNames names(data);
  const std::vector<host::TableRow> rows = host::ListTableRows(data, names);
  // Maps a row's name to the reason it cannot fire. It has to exist before generate(), which takes
  // it as an argument.
  host::UnreachableRows unreachable = host::FindUnreachableRows(data, names, rows, set.directory());
  host::RequestGenerator generator(set.processor(), inputs);
  host::TestPack pack = generator.generate(rows, unreachable);
  // A row the generator could not reach may have a value its step never
  // reads, which only the grouper can show.
  if (!pack.notReached.empty()) {
    // merge() adds only names that are not in the map yet, so a reason found by the first check is
    // kept.
    unreachable.merge(host::FindUnrankedRows(data, rows, pack.notReached, set.directory(),
                                             set.processor(), inputs));
    // A row that now has a reason must leave notReached, or it would be listed twice and still
    // turn the exit status into kProblemsFound. With three rows not reached and two of them
    // explained here, one remains and the command reports a problem; with all three explained it
    // succeeds.
    std::erase_if(pack.notReached,
                  [&unreachable](const std::string& row) { return unreachable.contains(row); });
  }

  std::string error;
  // Opened only after generation, so tables that fail to load leave the output path untouched.
  const std::unique_ptr<host::OutputFile> out = host::OutputFile::Open(options.output, error);
  if (!out) return messages.fail(kInputOutputFailed, error);
  for (const std::string& request : pack.requests) {
    // A failed write only ends the loop; the error is reported through the close() check that
    // follows.
    if (!out->write(request) || !out->write("\n")) break;
  }
  if (!out->close()) return messages.fail(kInputOutputFailed, out->error());

  size_t fired = 0;
  // Adds 1 for each listed row whose name is among the fired ones. Counting over `rows` keeps the
  // figure at or below rows.size(), the total it is printed against.
  for (const host::TableRow& row : rows) fired += pack.fired.rows().contains(row.name);
  std::cout << pack.requests.size() << " requests fire " << fired << " of " << rows.size()
            << " rows; " << unreachable.size() << " no request can reach; "
            << pack.notReached.size() << " were not reached\n";
  if (!unreachable.empty()) {
    std::cout << "rows no request can reach:\n";
    // Walks `rows` instead of the map, so the list follows the order of the tables and can show
    // each row's hrg beside the reason.
    for (const host::TableRow& row : rows) {
      if (auto it = unreachable.find(row.name); it != unreachable.end()) {
        std::cout << "  " << row.name << " -> " << row.hrg << ": " << it->second << "\n";
      }
    }
  }
  if (!pack.notReached.empty()) {
    std::cout << "rows the generator did not reach:\n";
    for (const std::string& name : pack.notReached) std::cout << "  " << name << "\n";
  }
  std::cout.flush();
  // Unreachable rows do not count as a problem, since each has a reason; only rows left without
  // one do.
  return pack.notReached.empty() ? kSuccess : kProblemsFound;
}

}  // namespace

void AddTestgenCommand(CLI::App& app, ExitStatus& status) {
  // Shared, because parsing fills the options after this function has returned. The callback's
  // copy of the pointer keeps them alive until then.
  auto options = std::make_shared<TestgenOptions>();
  CLI::App* command = app.add_subcommand(
      "testgen",
      "Write synthetic requests that fire every table row a request can reach, for a test pack");
  AddTablesOption(*command, options->tables);
  command->add_option("-o,--output", options->output, "The requests (JSON lines)")->required();
  AddAllowDamagedTablesOption(*command, options->allowDamagedTables, "Generate");
  command->footer(kFooter);
  // `status` is captured by reference, so the caller's variable has to outlive the parsing of the
  // command line.
  command->callback([options, &status] { status = RunTestgen(*options); });
}

}  // namespace talvik::cli
