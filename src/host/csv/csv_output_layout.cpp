/*
 * Fixes the names and order of the output columns: keys, "Group", results, prices if asked for,
 * then carried columns and the line column. The constructor copies the names it needs from the
 * input layout, which must be built by then, and headerRow() joins them into one line.
 */
#include "host/csv/csv_output_layout.h"

#include "host/csv/csv_codec.h"

namespace talvik::host {

namespace {

// --- The price columns (talvik group --tariffs) ---
void AddPriceColumns(std::vector<std::string>& names, bool explained) {
  names.insert(names.end(), kPriceOutputColumns.begin(), kPriceOutputColumns.end());
  if (explained) names.emplace_back(kPriceWhyColumn);
}

}  // namespace

CsvOutputLayout::CsvOutputLayout(const CsvInputLayout& input, const ModeCatalog& catalog,
                                 const ModeFields* onlyMode, bool explained)
    : results_(catalog, onlyMode, explained) {
  // The spell key heads a column only when the input has one, while the episode key always does.
  if (input.spellKeyColumn() >= 0) keys_.push_back(input.header()[input.spellKeyColumn()]);
  keys_.push_back(input.episodeKeyName());
  for (size_t column : input.carriedColumns()) carried_.push_back(input.carriedName(column));
  // The line column joins the carried names, so it comes last.
  if (!input.lineColumn().empty()) carried_.push_back(input.lineColumn());
}

std::string CsvOutputLayout::headerRow(char separator) const {
  std::vector<std::string> names = keys_;
  names.push_back("Group");
  const std::vector<std::string> results = results_.names();
  names.insert(names.end(), results.begin(), results.end());
  if (priced_) AddPriceColumns(names, results_.explained());
  names.insert(names.end(), carried_.begin(), carried_.end());
  std::string row;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) row += separator;
    // Names go through the cell writer because a header name may itself hold the separator or a
    // quote.
    AppendCsvCell(row, names[i], separator);
  }
  row += '\n';
  return row;
}

}  // namespace talvik::host
