/*
 * Measures all rows first, because a column's width is known only after its longest cell is seen.
 */
#include "cli/text_table.h"

#include <algorithm>
#include <iomanip>

namespace talvik::cli {

void PrintTextTable(std::ostream& out, const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> widths(rows.front().size(), 0);
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  for (const auto& row : rows) {
    out << "  " << std::left << std::setw(static_cast<int>(widths[0])) << row[0];
    for (size_t i = 1; i < row.size(); ++i) {
      // setw lasts for one output only, so it is repeated per cell.
      out << "  " << std::right << std::setw(static_cast<int>(widths[i])) << row[i];
    }
    out << "\n";
  }
}

}  // namespace talvik::cli
