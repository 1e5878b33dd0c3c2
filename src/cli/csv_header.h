// ReadCsvHeader: the first line of a CSV input read into the layout of its
// columns, as every command that takes CSV records reads it, with the same
// words for a header it cannot use.
#ifndef TALVIK_CLI_CSV_HEADER_H_
#define TALVIK_CLI_CSV_HEADER_H_

#include <string>
#include <vector>

#include "cli/csv_input_layout.h"
#include "cli/input_file.h"
#include "cli/line_reader.h"
#include "cli/mode_catalog.h"

namespace talvik::cli {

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

}  // namespace talvik::cli

#endif  // TALVIK_CLI_CSV_HEADER_H_
