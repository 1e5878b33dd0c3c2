// Builds an enciphered table set from plain sources. Each of the six tables
// comes from SRC/<Table>.csv, taken as it stands (its first line included), or
// from the folder SRC/<Table>/, whose *.csv chapters are joined in name order.
// Every chapter starts with a header line naming the columns, which is dropped;
// a chapter's records are checked (field count, closed quotes) because a
// record of the wrong count would silently end its table when loaded, and its
// blank lines and carriage returns are dropped. A table whose reader skips the
// first line gets one header line of its own. Output: OUT/<Table>.csv.enc.
#ifndef TALVIK_REFDATA_TABLE_SET_BUILDER_H_
#define TALVIK_REFDATA_TABLE_SET_BUILDER_H_

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "refdata/table_layout.h"

namespace talvik {

// A source that is missing, unreadable or malformed, or an output that cannot
// be written; what() names the file.
class TableBuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The plain text of one table, as it will be enciphered.
std::string ReadTableSource(const std::filesystem::path& sourceDir, const TableLayout& layout);

// Reads all six sources, then writes the six enciphered files into outDir
// (created when missing). Throws TableBuildError.
void BuildTableSet(const std::filesystem::path& sourceDir, const std::filesystem::path& outDir,
                   std::string_view key);

}  // namespace talvik

#endif  // TALVIK_REFDATA_TABLE_SET_BUILDER_H_
