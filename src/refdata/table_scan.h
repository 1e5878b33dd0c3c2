// ScanTable: reads one table file as the loader would, without keeping
// anything, to tell how much of it loads. The table tools use it to find
// damaged files, which the cipher itself cannot reveal: a truncated or
// wrongly keyed file still deciphers, into records the loader stops at.
#ifndef TALVIK_REFDATA_TABLE_SCAN_H_
#define TALVIK_REFDATA_TABLE_SCAN_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "refdata/table_layout.h"

namespace talvik {

struct TableScan {
  bool opened = false;
  uint64_t fileSize = 0;
  int64_t records = 0;   // records the reader returns
  int64_t loadable = 0;  // leading records of an accepted field count: what loads
  int64_t fields = 0;    // fields of all records
  // The record that ends the table early, when one does: its field count and
  // whether it is the last record and holds nothing but blanks (the padding
  // of the last cipher block, or an empty last line).
  int32_t stopFieldCount = 0;
  bool stopIsPadding = false;
  // The last record is not blank and no line feed ends it: the file was cut
  // inside it, on a block's end, and it loads short of its last field's tail.
  bool endsInsideRecord = false;

  bool wholeBlocks() const { return fileSize % 8 == 0; }
  // Everything up to the padding loads whole, and the file is whole blocks.
  bool clean() const {
    return opened && wholeBlocks() && !endsInsideRecord &&
           (loadable == records || (loadable + 1 == records && stopIsPadding));
  }
};

TableScan ScanTable(const std::string& path, const TableLayout& layout, std::string_view key);

}  // namespace talvik

#endif  // TALVIK_REFDATA_TABLE_SCAN_H_
