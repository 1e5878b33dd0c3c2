// CsvResultColumns: the columns in which the CSV output gives the grouper's
// results for a file, after its key columns and "Group": "Spell.Success",
// "Spell.<item>" for each spell output item, "Spell.Errors", "Success", each
// episode output item, "Errors" and, explained, "Spell.Why" and "Why". The
// items are those of the one method the file is grouped with, or of every
// method when its rows name theirs in a "Group" column.
//
// An input column named after one of these columns, or after any other
// output item of those methods, holds a result rather than something the
// grouper reads: the HRG of last month's results grouped again, say, which a
// mode would otherwise keep. Such a column is never read as input (unless a
// method reads an item of that name, as APC does "EpiDur").
#ifndef TALVIK_HOST_CSV_CSV_RESULT_COLUMNS_H_
#define TALVIK_HOST_CSV_CSV_RESULT_COLUMNS_H_

#include <set>
#include <string>
#include <vector>

#include "host/tables/mode_catalog.h"

namespace talvik::host {

class CsvResultColumns {
 public:
  // `onlyMode` null: the items of every mode in `catalog`, each once.
  CsvResultColumns(const ModeCatalog& catalog, const ModeFields* onlyMode, bool explained);

  const std::vector<std::string>& spellFields() const { return spellFields_; }
  const std::vector<std::string>& episodeFields() const { return episodeFields_; }
  bool explained() const { return explained_; }
  // The column names, in output order.
  std::vector<std::string> names() const;
  // Whether an input column of this name holds a result (see above).
  bool holdsResult(const std::string& column) const;

 private:
  std::vector<std::string> spellFields_;
  std::vector<std::string> episodeFields_;
  bool explained_;
  std::set<std::string, std::less<>> results_;  // column and item names
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_CSV_CSV_RESULT_COLUMNS_H_
