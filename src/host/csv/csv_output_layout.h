// CsvOutputLayout: the columns of the CSV that `talvik group` writes, one row
// per input row: the input's spell key column, the episode key column (made
// up when the input has none), "Group", then the spell's outcome
// ("Spell.Success", "Spell.<item>" for each spell output item, "Spell.Errors")
// and the episode's ("Success", each episode output item, "Errors"). The
// items are those of the one method the file is grouped with, or of every
// method when the file names methods in a "Group" column. List items are
// written as one cell of ";"-separated values. Explained output adds the
// one-line paths "Spell.Why" and "Why" after "Errors". The input's carried
// columns come last, under their own names, with their cells as they were.
#ifndef TALVIK_HOST_CSV_CSV_OUTPUT_LAYOUT_H_
#define TALVIK_HOST_CSV_CSV_OUTPUT_LAYOUT_H_

#include <string>
#include <vector>

#include "host/csv/csv_input_layout.h"
#include "host/tables/mode_catalog.h"

namespace talvik::host {

class CsvOutputLayout {
 public:
  // `onlyMode` null: the items of every mode in `catalog`, each once.
  CsvOutputLayout(const CsvInputLayout& input, const ModeCatalog& catalog,
                  const ModeFields* onlyMode, bool explained = false);

  const std::vector<std::string>& spellFields() const { return spellFields_; }
  const std::vector<std::string>& episodeFields() const { return episodeFields_; }
  bool explained() const { return explained_; }
  // The header row, with its line break.
  std::string headerRow(char separator) const;

 private:
  std::vector<std::string> keys_;
  std::vector<std::string> spellFields_;
  std::vector<std::string> episodeFields_;
  bool explained_;
  std::vector<std::string> carried_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_CSV_CSV_OUTPUT_LAYOUT_H_
