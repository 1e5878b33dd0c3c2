/*
 * Takes one line from the reader and lets the layout judge it, putting the input's name before the
 * problems found here. The reader is left at the first row of data.
 */
#include "host/csv/csv_header.h"

namespace talvik::host {

CsvHeaderOutcome ReadCsvHeader(LineReader& lines, const InputFile& input,
                               const CsvInputOptions& options, const ModeCatalog& catalog,
                               bool modeGiven, CsvInputLayout& layout,
                               std::vector<std::string>& notes, std::string& error) {
  Line header;
  if (!lines.next(header)) {
    // next() returns false at the end and on a failure alike; the input's error text tells them
    // apart.
    if (input.error().empty()) return CsvHeaderOutcome::kEmpty;
    error = input.error();
    return CsvHeaderOutcome::kInputFailed;
  }
  if (header.oversized) {
    error = input.name() + ": the header is too long";
    return CsvHeaderOutcome::kUnusable;
  }
  std::string problem;
  if (!layout.build(header.text, options, problem, notes)) {
    error = input.name() + ": " + problem;
    return CsvHeaderOutcome::kUnusable;
  }
  // A "Group" column is enough here, though its cells may be empty.
  if (layout.groupColumn() < 0 && !modeGiven) {
    error = input.name() + ": no grouping method: give --mode or a \"Group\" column (" +
            catalog.names() + ")";
    return CsvHeaderOutcome::kUnusable;
  }
  return CsvHeaderOutcome::kRead;
}

}  // namespace talvik::host
