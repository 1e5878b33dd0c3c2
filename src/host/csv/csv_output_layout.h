// CsvOutputLayout: the columns of the CSV that `talvik group` writes, one row
// per input row: the input's spell key column, the episode key column (made
// up when the input has none), "Group", then the spell's outcome and the
// episode's (csv_result_columns.h says which columns they are). List items
// are written as one cell of ";"-separated values. The input's carried
// columns come last, under the names the input layout gives them, with their
// cells as they were, and after them the line column, when there is one.
// Priced output adds the price columns before the carried ones (see below).
#ifndef TALVIK_HOST_CSV_CSV_OUTPUT_LAYOUT_H_
#define TALVIK_HOST_CSV_CSV_OUTPUT_LAYOUT_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/csv/csv_input_layout.h"
#include "host/csv/csv_result_columns.h"
#include "host/tables/mode_catalog.h"

namespace talvik::host {

// --- The price columns (talvik group --tariffs) ---
// A spell's price, on its first grouped row: the total (empty when it has no
// price), the setting it was priced in, its flags (what made it other than
// the HRG's base price, "short-stay;excess-days", or why it has no price,
// "unpriced-hrg"), and when explained its breakdown on one line.
inline constexpr std::array<std::string_view, 3> kPriceOutputColumns{"Price.Total", "Price.Setting",
                                                                     "Price.Flags"};
inline constexpr std::string_view kPriceWhyColumn = "Price.Why";
constexpr size_t PriceColumnCount(bool explained) { return kPriceOutputColumns.size() + explained; }

class CsvOutputLayout {
 public:
  // `onlyMode` null: the items of every mode in `catalog`, each once.
  CsvOutputLayout(const CsvInputLayout& input, const ModeCatalog& catalog,
                  const ModeFields* onlyMode, bool explained = false);

  const std::vector<std::string>& spellFields() const { return results_.spellFields(); }
  const std::vector<std::string>& episodeFields() const { return results_.episodeFields(); }
  bool explained() const { return results_.explained(); }
  // The header row, with its line break.
  std::string headerRow(char separator) const;

  // The price columns, after the others and before the carried ones.
  void addPriceColumns() { priced_ = true; }
  bool priced() const { return priced_; }

 private:
  std::vector<std::string> keys_;
  CsvResultColumns results_;
  std::vector<std::string> carried_;  // and the line column
  bool priced_ = false;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_CSV_CSV_OUTPUT_LAYOUT_H_
