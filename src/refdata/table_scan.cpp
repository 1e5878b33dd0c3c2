/*
 * Runs a table file through TableReader once, counting records until the reader returns no more.
 * It reads on after the first record the layout refuses, because what follows decides whether that
 * record was only padding.
 */
#include "refdata/table_scan.h"

#include <filesystem>
#include <system_error>

#include "refdata/table_reader.h"

namespace talvik {
namespace {

bool Blank(std::string_view text) {
  // The length 5 keeps the NUL in the set, where the literal alone would end before it; an empty
  // text is blank too.
  return text.find_first_not_of(std::string_view(" \t\r\n\0", 5)) == std::string_view::npos;
}

}  // namespace

TableScan ScanTable(const std::string& path, const TableLayout& layout, std::string_view key) {
  TableScan scan;
  TableReader reader;
  if (!reader.open(path, key, TableReaderOptions{layout.skipsFirstLine, ',', '"'})) return scan;
  scan.opened = true;
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  scan.fileSize = error ? 0 : size;
  bool stopped = false;
  for (int32_t count; (count = reader.nextRecord()) > 0;) {
    ++scan.records;
    scan.fields += count;
    // Overwritten for each record, so the last one decides.
    scan.endsInsideRecord = !reader.lineEnded() && !(count == 1 && Blank(reader.fields()[0]));
    if (stopped) {
      scan.stopIsPadding = false;  // records follow the one that stopped the table
      continue;
    }
    if (layout.accepts(count)) {
      ++scan.loadable;
      continue;
    }
    stopped = true;
    scan.stopFieldCount = count;
    scan.stopIsPadding = count == 1 && Blank(reader.fields()[0]);
  }
  return scan;
}

}  // namespace talvik
