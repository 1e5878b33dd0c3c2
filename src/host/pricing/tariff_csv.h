// Reading one CSV file of a tariff set: its header is matched to the columns
// of the file's layout, and each row comes out with its line number and its
// cells in the layout's order. Whatever cannot be read is a fault on its line;
// the rows that can be read are kept, so every fault of a file is found in one
// pass.
#ifndef TALVIK_HOST_PRICING_TARIFF_CSV_H_
#define TALVIK_HOST_PRICING_TARIFF_CSV_H_

#include <string>
#include <string_view>
#include <vector>

#include "host/pricing/tariff_fault.h"
#include "host/pricing/tariff_layout.h"

namespace talvik::host {

struct TariffCsvRow {
  size_t line = 0;
  std::vector<std::string> cells;  // one per column of the layout, blanks trimmed
};

// The rows of `text`, the whole file at `path` (named so in faults); blank
// lines are skipped and a leading byte-order mark is dropped. Faults: a
// missing, unknown or repeated column of the header, a row with another
// number of cells, a broken quote.
std::vector<TariffCsvRow> ReadTariffCsv(std::string_view text, const TariffFileLayout& layout,
                                        const std::string& path, std::vector<TariffFault>& faults);

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_TARIFF_CSV_H_
