// Reading back the errors `talvik group` writes in one CSV cell
// (error_text.h), for a report on CSV records: a row that could not be read
// or grouped, or a whole extract of `talvik group` output.
//   Diagnosis[2] "K35X": is invalid | INPUT: line 3 has 6 cells ...
// The element number and the value are optional; a message that itself holds
// " | " is read as two errors.
#ifndef TALVIK_HOST_REPORT_ERROR_CELL_H_
#define TALVIK_HOST_REPORT_ERROR_CELL_H_

#include <string_view>
#include <vector>

namespace talvik::host {

struct CellError {
  std::string_view field;
  std::string_view value;
  std::string_view message;
};

// The errors of `cell`, pointing into it; none for an empty cell.
std::vector<CellError> ReadErrorCell(std::string_view cell);

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_ERROR_CELL_H_
