// CsvOutputLayout: the columns of the CSV that `talvik group` writes, one row
// per input row: the input's spell key column, the episode key column (made
// up when the input has none), "Group", then the spell's outcome and the
// episode's (csv_result_columns.h says which columns they are). List items
// are written as one cell of ";"-separated values. The input's carried
// columns come last, under the names the input layout gives them, with their
// cells as they were, and after them the line column, when there is one.
#ifndef TALVIK_HOST_CSV_CSV_OUTPUT_LAYOUT_H_
#define TALVIK_HOST_CSV_CSV_OUTPUT_LAYOUT_H_

#include <string>
#include <vector>

#include "host/csv/csv_input_layout.h"
#include "host/csv/csv_result_columns.h"
#include "host/tables/mode_catalog.h"

namespace talvik::host {

class CsvOutputLayout {
 public:
  // `onlyMode` null: the items of every mode in `catalog`, each once.
  CsvOutputLayout(const CsvInputLayout& input, const ModeCatalog& catalog,
                  const ModeFields* onlyMode, bool explained = false);

  const std::vector<std::string>& spellFields() const { return results_.spellFields(); }
  const std::vector<std::string>& episodeFields() const { return results_.episodeFields(); }
  bool explained() const { return results_.explained(); }
  // The header row, with its line break.
  std::string headerRow(char separator) const;

 private:
  std::vector<std::string> keys_;
  CsvResultColumns results_;
  std::vector<std::string> carried_;  // and the line column
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_CSV_CSV_OUTPUT_LAYOUT_H_
