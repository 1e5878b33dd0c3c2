// CSV cells: splitting one line into cells and writing cells back. A cell in
// double quotes may hold the separator and doubled quotes; a record is one
// line, so a broken quote spoils that line alone and never the lines after it.
#ifndef TALVIK_HOST_CSV_CSV_CODEC_H_
#define TALVIK_HOST_CSV_CSV_CODEC_H_

#include <string>
#include <string_view>
#include <vector>

namespace talvik::host {

// Splits `line` (without its line break; a trailing '\r' is dropped) into
// `cells`, reusing their storage. False, with `error` set (a phrase such as
// "has a quoted cell ... that is not closed"), when a quoted cell is not
// closed or is followed by something other than the separator.
bool SplitCsvRow(std::string_view line, char separator, std::vector<std::string>& cells,
                 std::string& error);

// Appends `cell` to `out`, quoted when it holds the separator, a quote or a
// line break.
void AppendCsvCell(std::string& out, std::string_view cell, char separator);

}  // namespace talvik::host

#endif  // TALVIK_HOST_CSV_CSV_CODEC_H_
