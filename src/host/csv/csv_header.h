// ReadCsvHeader: the first line of a CSV input read into the layout of its
// columns, as every command that takes CSV records reads it, with the same
// words for a header it cannot use.
#ifndef TALVIK_HOST_CSV_CSV_HEADER_H_
#define TALVIK_HOST_CSV_CSV_HEADER_H_

#include <string>
#include <vector>

#include "host/csv/csv_input_layout.h"
#include "host/io/input_file.h"
#include "host/io/line_reader.h"
#include "host/tables/mode_catalog.h"

namespace talvik::host {

enum class CsvHeaderOutcome {
  kRead,         // `layout` is built
  kEmpty,        // the input holds no line at all
  kUnusable,     // too long, not a layout, or no method: `error` names the file
  kInputFailed,  // reading failed: `error` is the input's
};

// `modeGiven`: rows without a "Group" cell have a method all the same.
// `notes` receives what the layout has to say about columns it skips.
CsvHeaderOutcome ReadCsvHeader(LineReader& lines, const InputFile& input,
                               const CsvInputOptions& options, const ModeCatalog& catalog,
                               bool modeGiven, CsvInputLayout& layout,
                               std::vector<std::string>& notes, std::string& error);

}  // namespace talvik::host

#endif  // TALVIK_HOST_CSV_CSV_HEADER_H_
