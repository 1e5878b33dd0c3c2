/*
 * Registers command-line options with CLI11 so that parsing writes straight into the caller's
 * InputOptions or variables. The Add functions bind references, so the objects passed in must
 * outlive the parse, and a field whose option is not given keeps its initial value. Values are
 * stored as they come: PrepareInput later refuses bad formats, separators, job counts and
 * combinations.
 */
#include "cli/input_options.h"

#include <algorithm>

#include "host/batch/worker_pool.h"
#include "host/tables/preparation_report.h"

namespace talvik::cli {

// On 8 cores with jobs 0 this gives 7; on one core std::max keeps it at 1, since 0 workers would
// group nothing. A negative count would get the default too, but PrepareInput refuses it.
int InputOptions::workers() const {
  // The command's own core reads, splits and writes for the workers.
  return jobs > 0 ? jobs : std::max(1, host::AvailableCores() - 1);
}

// A name without dashes is positional in CLI11. Left out, the field stays "-".
void AddInputFileOption(CLI::App& command, InputOptions& options) {
  command.add_option("input", options.input, "Input file (default: standard input)");
}

void AddTablesOption(CLI::App& command, std::vector<std::string>& tables) {
  // A vector bound directly would also take the words after the folder, such as the input file; a
  // single string takes one, and the assignment replaces the list.
  command.add_option_function<std::string>(
      "--tables", [&tables](const std::string& dir) { tables = {dir}; },
      "Reference-data directory (default: the demonstration tables)");
}

void AddReadingOptions(CLI::App& command, InputOptions& options, const std::string& formatHelp) {
  command.add_option("--format", options.format, formatHelp);
  command.add_option("--mode", options.mode,
                     "Grouping method for CSV rows without a Group cell (APC, ACC, ...)");
  // A key the user names must be in the header; the default may be missing.
  command
      .add_option("--spell-key", options.spellKey,
                  "CSV column whose consecutive equal values form a spell (default SpellId)")
      ->each([&options](const std::string&) { options.spellKeyGiven = true; });
  // Unlike --spell-key, no flag records that this one was given.
  command.add_option("--episode-key", options.episodeKey,
                     "CSV column with the episode Id (default EpisodeId)");
  command.add_option("--separator", options.separator, "CSV separator (default ,)");
}

void AddCellOptions(CLI::App& command, InputOptions& options) {
  // Kept as one string here; CsvReading splits it at the commas.
  command.add_option("--keep-columns", options.keepColumns,
                     "CSV columns copied to every output row as they are: all (every column "
                     "that is no data item or holds results, the default), none, or names such "
                     "as A,B");
  command.add_flag("--no-trim", options.noTrim,
                   "Keep the blanks around CSV cells (by default they are dropped)");
  command.add_option("--line-column", options.lineColumn,
                     "A CSV output column of this name, the last, with each row's line in the "
                     "input (the header is line 1), to join results back by");
}

void AddJobsOption(CLI::App& command, InputOptions& options) {
  command.add_option("-j,--jobs", options.jobs,
                     "Worker processes (default, or 0: one per available core but one, which "
                     "the command takes to read and write)");
}

void AddPricingOptions(CLI::App& command, std::vector<std::string>& tariffs,
                       std::string& dateColumn, const std::string& help, bool twice) {
  if (twice) {
    // CLI11 lets a vector option take several words. With extra arguments off each --tariffs takes
    // one, so "--tariffs A x.csv" leaves x.csv to be the input.
    command.add_option("--tariffs", tariffs, help)->allow_extra_args(false);
  } else {
    command.add_option_function<std::string>(
        "--tariffs", [&tariffs](const std::string& dir) { tariffs = {dir}; }, help);
  }
  command.add_option("--date-column", dateColumn,
                     "Where each record's activity date is, on which its prices are taken "
                     "(YYYYMMDD or YYYY-MM-DD): an item of the grouped spell or of a JSON "
                     "request's first episode, or the CSV column, a data item or not, of a "
                     "spell's first row (default: the tariff set's one period)");
}

void AddAllowDamagedTablesOption(CLI::App& command, bool& allowDamaged, std::string_view verb) {
  // The verb opens the help sentence: "Group" gives "Group with tables that are cut short or
  // damaged".
  command.add_flag(host::kAllowDamagedTablesOption, allowDamaged,
                   std::string(verb) +
                       " with tables that are cut short or damaged (what follows the damage "
                       "is missing); without it they are refused with exit status 3");
}

}  // namespace talvik::cli
