// PreparedInput: the input of `talvik group` or `talvik compare` made ready
// to group: the options checked, the table sets prepared, the methods they
// answer to, the tariff sets loaded, the input open and, for CSV, its header
// read into a layout.
// PrepareInput does it in that order, the same for both commands, with one
// wording of each message that stops it.
#ifndef TALVIK_CLI_PREPARED_INPUT_H_
#define TALVIK_CLI_PREPARED_INPUT_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_messages.h"
#include "cli/exit_status.h"
#include "cli/input_options.h"
#include "host/batch/batch.h"
#include "host/batch/batch_grouper.h"
#include "host/batch/batch_splitter.h"
#include "host/batch/record_pricing.h"
#include "host/csv/csv_input_layout.h"
#include "host/csv/csv_output_layout.h"
#include "host/io/input_file.h"
#include "host/io/line_reader.h"
#include "host/pricing/tariff_set.h"
#include "host/tables/mode_catalog.h"
#include "host/tables/table_set.h"

namespace talvik::cli {

struct PreparedInput {
  bool csv = false;
  // One per folder of --tables, in order, or the demonstration tables.
  std::vector<std::unique_ptr<host::TableSet>> sets;
  // The methods of the first set.
  host::ModeCatalog catalog;
  // --mode and its method, or "" and null.
  std::string mode;
  const host::ModeFields* onlyMode = nullptr;
  std::unique_ptr<host::InputFile> input;
  // The lines after the CSV header.
  std::unique_ptr<host::LineReader> lines;
  host::CsvInputLayout layout;
  // A CSV input without even a header: there is nothing to group.
  bool empty = false;
  // What the CSV header has to say about columns, for the run's warnings.
  std::vector<std::string> notes;
  // The format was not given but taken from the input's name (or standard
  // input); `separator` is that of --separator whatever the format.
  bool formatGuessed = false;
  char separator = ',';
  // One per folder of --tariffs, in order; none: no pricing.
  std::vector<std::unique_ptr<host::TariffSet>> tariffs;
  // --date-column, and for CSV its column (-1: none).
  std::string dateItem;
  int dateColumn = -1;

  // What keeps a spell's lines together in a batch: the CSV layout, or null
  // for JSON lines, a spell a line.
  const host::CsvInputLayout* spellLayout() const { return csv ? &layout : nullptr; }
  // The lines after the header, cut into batches of whole spells for the
  // workers.
  host::BatchSplitter batches();
  // For JSON lines of a guessed format: when `batch` begins the input with
  // what reads as a CSV header, the hint to give --format csv that the run's
  // first warning (line 1 is not valid JSON) ends with; else "".
  std::string csvHint(const host::Batch& batch) const;
  // A batch as its single spells, for one a worker died on.
  std::vector<host::Batch> spellsOf(const host::Batch& batch) const {
    return host::SplitIntoSpells(batch, spellLayout());
  }
  // The rows the results of a CSV input with a header are written as, as
  // `talvik group` writes them (with the price columns when `priced`); none
  // for JSON lines or an empty input.
  std::optional<host::CsvOutputLayout> csvOutputLayout(bool explain, bool priced = false) const;
  // The pricing of these records with `sets` (see RecordPricing), each
  // component explained when `explain`.
  std::unique_ptr<host::RecordPricing> pricing(const std::vector<const host::TariffSet*>& sets,
                                               bool explain, bool written) const;
  // A grouper of these records with `set`: CSV rows written as `rows` lays
  // them out when there are such rows, else JSON lines; priced with
  // `pricing` unless it is null.
  std::unique_ptr<host::BatchGrouper> grouper(host::TableSet& set,
                                              const std::optional<host::CsvOutputLayout>& rows,
                                              bool explain,
                                              host::RecordPricing* pricing = nullptr) const;
};

// Checks `options`, prepares the table sets, opens the input and reads a CSV
// header, and says through `messages` what stopped it. `alsoRead`: the other
// files the command reads, which the output must not overwrite either.
// kSuccess with `prepared` ready, else the exit status to end with.
ExitStatus PrepareInput(const InputOptions& options, const std::vector<std::string>& alsoRead,
                        const CommandMessages& messages, PreparedInput& prepared);

// Loads the tariff set in each folder of `dirs`, and refuses one with faults,
// saying each with its file and line: the step of PrepareInput that `talvik
// explain` takes too. `dateColumn` is --date-column: without it every set must
// have one period. kSuccess with `sets` loaded, else kTablesFailed or kUsage.
ExitStatus LoadTariffSets(const std::vector<std::string>& dirs, const std::string& dateColumn,
                          const CommandMessages& messages,
                          std::vector<std::unique_ptr<host::TariffSet>>& sets);

// Prepares the set in each folder of `dirs`, or the demonstration tables
// when there is none, and refuses a damaged one unless `allowDamaged` (then
// it warns of it): the step of PrepareInput that `talvik explain` takes too.
// kSuccess with `sets` ready, else kTablesFailed.
ExitStatus PrepareTableSets(const std::vector<std::string>& dirs, bool allowDamaged,
                            const CommandMessages& messages,
                            std::vector<std::unique_ptr<host::TableSet>>& sets);

}  // namespace talvik::cli

#endif  // TALVIK_CLI_PREPARED_INPUT_H_
