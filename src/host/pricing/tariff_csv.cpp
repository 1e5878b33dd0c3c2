/*
 * Reads a tariff file line by line, splitting each line that is not blank into cells. The first
 * such line is the header, which fixes the layout position of each cell; later lines are placed by
 * it. Faults are collected in the caller's list: one in the header ends the reading, one in a
 * later row drops just that row.
 */
#include "host/pricing/tariff_csv.h"

#include <algorithm>

#include "host/csv/csv_codec.h"

namespace talvik::host {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trimmed(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

}  // namespace

std::vector<TariffCsvRow> ReadTariffCsv(std::string_view text, const TariffFileLayout& layout,
                                        const std::string& path, std::vector<TariffFault>& faults) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<TariffCsvRow> rows;
  // The position in the layout of each cell of a row; npos for an unknown column.
  std::vector<size_t> placeOfCell;
  bool headerRead = false;
  bool headerUsable = false;
  std::vector<std::string> cells;
  std::string error;
  size_t line = 0;
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view lineText = text.substr(begin, end - begin);
    // After a last line without a line break this lies past the end of the text, which ends the
    // loop; a final line break starts no further line.
    begin = end + 1;
    // Counted before blank lines are skipped, so faults give the line's number in the file.
    ++line;
    if (IsBlank(lineText)) continue;
    if (!SplitCsvRow(lineText, ',', cells, error)) {
      faults.push_back({path, line, "the line " + error});
      // Without a header no later cell could be placed.
      if (!headerRead) return rows;
      continue;
    }
    if (!headerRead) {
      headerRead = true;
      headerUsable = true;
      std::vector<bool> seen(layout.columns.size(), false);
      for (const std::string& cell : cells) {
        const std::string_view name = Trimmed(cell);
        const auto found = std::find(layout.columns.begin(), layout.columns.end(), name);
        if (found == layout.columns.end()) {
          faults.push_back(
              {path, line, "the header has the unknown column \"" + std::string(name) + "\""});
          headerUsable = false;
          // Never used as an index: an unknown column makes the header unusable, and reading ends
          // below.
          placeOfCell.push_back(std::string_view::npos);
          continue;
        }
        const auto place = static_cast<size_t>(found - layout.columns.begin());
        if (seen[place]) {
          faults.push_back(
              {path, line, "the header has the column " + std::string(name) + " twice"});
          headerUsable = false;
        }
        seen[place] = true;
        placeOfCell.push_back(place);
      }
      for (size_t i = 0; i < seen.size(); ++i) {
        if (!seen[i]) {
          faults.push_back(
              {path, line, "the header lacks the column " + std::string(layout.columns[i])});
          headerUsable = false;
        }
      }
      // Checked after all cells and columns, so that one pass reports each fault of the header.
      if (!headerUsable) return rows;
      continue;
    }
    if (cells.size() != placeOfCell.size()) {
      faults.push_back({path, line,
                        "the row has " + std::to_string(cells.size()) + " cells, the header " +
                            std::to_string(placeOfCell.size())});
      continue;
    }
    TariffCsvRow row{line, std::vector<std::string>(layout.columns.size())};
    // A usable header names each layout column exactly once, so this fills every cell of the row.
    // With the layout A,B and the header B,A, placeOfCell is 1,0 and the line "x,y" becomes y,x.
    for (size_t i = 0; i < cells.size(); ++i) row.cells[placeOfCell[i]] = Trimmed(cells[i]);
    rows.push_back(std::move(row));
  }
  if (!headerRead) faults.push_back({path, 0, "is empty: it has no header line"});
  return rows;
}

}  // namespace talvik::host
