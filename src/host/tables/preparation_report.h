// How the commands prepare a table set and tell people what went wrong: the
// files that are damaged (which the loader passes over in silence), the files
// that lack what the other tables or the modes name (a file cut short on a
// record's end deciphers whole, so only what it lost shows), which files could
// not be opened, why loading stopped and which modes failed. Every command
// prepares through PrepareChecked, so each refuses a damaged set alike.
#ifndef TALVIK_HOST_TABLES_PREPARATION_REPORT_H_
#define TALVIK_HOST_TABLES_PREPARATION_REPORT_H_

#include <string>
#include <string_view>
#include <vector>

#include "host/tables/table_set.h"
#include "plugin/processor.h"

namespace talvik::host {

// For a preparation that failed with the tables in `directory` (the prefix
// they were prepared with): a first line naming the folder, then one indented
// line per problem the report holds, ending with the files that lack what the
// problems name. Lines are separated by '\n'; there is none at the end.
std::string DescribePreparation(const PrepareReport& report, std::string_view directory);

// A table file that cannot be opened or loads only in part.
struct TableFileProblem {
  std::string path;
  bool opened = false;
  std::string problem;  // "record 12 has 1 fields where 2 are expected; ..."
};

// Reads every file of the set at `directory` as the loader would. A file cut
// short, damaged or enciphered with another key still deciphers, and the
// loader stops at its first bad record without a word, keeping what came
// before: the set prepares, with rows missing.
std::vector<TableFileProblem> ScanTableSet(std::string_view directory);

// For a preparation that succeeded: the files that lack what a mode looked
// for all the same (a validation list, without which the mode leaves out the
// check that needs it), one problem per file and mode.
std::vector<TableFileProblem> IncompleteModeProblems(const PrepareReport& report,
                                                     std::string_view directory);

enum class PreparationVerdict {
  kReady,        // prepared, and no file is damaged (or the user allowed it)
  kDamaged,      // a file opens but does not load whole, or lacks what a mode names
  kNotPrepared,  // the preparation failed
};

struct CheckedPreparation {
  PreparationVerdict verdict = PreparationVerdict::kNotPrepared;
  // What went wrong, as DescribePreparation words it, or the damaged files;
  // for a damaged set the user allowed, the warning to show.
  std::string message;
};

// The damage check, then the preparation, then the check that no mode went
// without what it names. A damaged set is refused unless `allowDamaged`; then
// it is prepared and `message` warns of it.
CheckedPreparation PrepareChecked(TableSet& tables, bool allowDamaged);

// The option every command that prepares tables takes, named once.
inline constexpr char kAllowDamagedTablesOption[] = "--allow-damaged-tables";

}  // namespace talvik::host

#endif  // TALVIK_HOST_TABLES_PREPARATION_REPORT_H_
