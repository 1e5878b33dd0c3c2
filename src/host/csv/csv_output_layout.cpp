#include "host/csv/csv_output_layout.h"

#include <algorithm>

#include "host/csv/csv_codec.h"

namespace talvik::host {

namespace {

void AddOnce(std::vector<std::string>& names, const std::vector<std::string>& more) {
  for (const std::string& name : more) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
}

// --- The price columns (talvik group --tariffs) ---
void AddPriceColumns(std::vector<std::string>& names, bool explained) {
  names.insert(names.end(), kPriceOutputColumns.begin(), kPriceOutputColumns.end());
  if (explained) names.emplace_back(kPriceWhyColumn);
}

}  // namespace

CsvOutputLayout::CsvOutputLayout(const CsvInputLayout& input, const ModeCatalog& catalog,
                                 const ModeFields* onlyMode, bool explained)
    : explained_(explained) {
  if (input.spellKeyColumn() >= 0) keys_.push_back(input.header()[input.spellKeyColumn()]);
  keys_.push_back(input.episodeKeyName());
  for (size_t column : input.carriedColumns()) carried_.push_back(input.header()[column]);
  if (onlyMode) {
    spellFields_ = onlyMode->spellOutput;
    episodeFields_ = onlyMode->episodeOutput;
  } else {
    for (const ModeFields& mode : catalog.modes()) {
      AddOnce(spellFields_, mode.spellOutput);
      AddOnce(episodeFields_, mode.episodeOutput);
    }
  }
}

std::string CsvOutputLayout::headerRow(char separator) const {
  std::vector<std::string> names = keys_;
  names.push_back("Group");
  names.push_back("Spell.Success");
  for (const std::string& name : spellFields_) names.push_back("Spell." + name);
  names.push_back("Spell.Errors");
  names.push_back("Success");
  names.insert(names.end(), episodeFields_.begin(), episodeFields_.end());
  names.push_back("Errors");
  if (explained_) {
    names.push_back("Spell.Why");
    names.push_back("Why");
  }
  if (priced_) AddPriceColumns(names, explained_);
  names.insert(names.end(), carried_.begin(), carried_.end());
  std::string row;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) row += separator;
    AppendCsvCell(row, names[i], separator);
  }
  row += '\n';
  return row;
}

}  // namespace talvik::host
