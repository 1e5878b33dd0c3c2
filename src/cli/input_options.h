// InputOptions: how `talvik group` and `talvik compare` read their records,
// the options both take: the input and output files, the table sets, the
// format, the CSV layout (--mode, the keys, the separator, the columns carried
// and trimming), the workers, whether damaged tables are used, and the tariff
// sets to price with. Each option is registered here once, with its one help
// text; a command registers those it takes, in the order its help lists them
// (`talvik explain`, which groups one request, takes --tables,
// --allow-damaged-tables and the pricing options).
#ifndef TALVIK_CLI_INPUT_OPTIONS_H_
#define TALVIK_CLI_INPUT_OPTIONS_H_

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace talvik::cli {

struct InputOptions {
  std::string input = "-";
  std::string output = "-";
  // The table folders as given; none: the demonstration tables.
  std::vector<std::string> tables;
  std::string format;  // "json", "jsonl", "csv", or "" for the input's name to say
  std::string mode;
  std::string spellKey = "SpellId";
  bool spellKeyGiven = false;
  std::string episodeKey = "EpisodeId";
  std::string separator = ",";
  std::string keepColumns = "all";
  bool noTrim = false;
  std::string lineColumn;
  // group's --explain: the results carry their paths, and so a CSV output
  // has columns "Spell.Why" and "Why".
  bool explain = false;
  int jobs = 0;
  bool allowDamagedTables = false;
  // The tariff folders as given; none: no pricing.
  std::vector<std::string> tariffs;
  // The item (JSON lines) or column (CSV) of each record's activity date;
  // empty: the tariff set's one period.
  std::string dateColumn;

  // The worker processes to fork: --jobs, or one per available core but one.
  int workers() const;
};

// The input file, positional.
void AddInputFileOption(CLI::App& command, InputOptions& options);
// --tables naming one set, for a command that groups with one; `tables` gets it.
void AddTablesOption(CLI::App& command, std::vector<std::string>& tables);
// --format, whose help `formatHelp` words for the command, then --mode,
// --spell-key, --episode-key and --separator.
void AddReadingOptions(CLI::App& command, InputOptions& options, const std::string& formatHelp);
// --keep-columns, --no-trim and --line-column.
void AddCellOptions(CLI::App& command, InputOptions& options);
void AddJobsOption(CLI::App& command, InputOptions& options);
// --tariffs, which `help` words for the command, and --date-column. With
// `twice`, --tariffs may be given twice (talvik compare), else the last one
// counts.
void AddPricingOptions(CLI::App& command, std::vector<std::string>& tariffs,
                       std::string& dateColumn, const std::string& help, bool twice = false);
// The flag that lets a command use a damaged set; `verb` says what the
// command does with it ("Group").
void AddAllowDamagedTablesOption(CLI::App& command, bool& allowDamaged, std::string_view verb);

}  // namespace talvik::cli

#endif  // TALVIK_CLI_INPUT_OPTIONS_H_
