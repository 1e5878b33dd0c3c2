/*
 * Gathers the output items of one mode or of the whole catalog and derives from them both the
 * ordered column names and the set that holdsResult searches. The constructor fills the two field
 * lists first, because names() is built from them. It then takes out of the set what the modes
 * read as input.
 */
#include "host/csv/csv_result_columns.h"

#include <algorithm>

#include "model/item_names.h"

namespace talvik::host {

namespace {

// Keeps the order of first appearance: A, B followed by B, C gives A, B, C.
void AddOnce(std::vector<std::string>& names, const std::vector<std::string>& more) {
  for (const std::string& name : more) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
}

}  // namespace

CsvResultColumns::CsvResultColumns(const ModeCatalog& catalog, const ModeFields* onlyMode,
                                   bool explained)
    : explained_(explained) {
  std::vector<const ModeFields*> modes;
  if (onlyMode) {
    modes.push_back(onlyMode);
  } else {
    for (const ModeFields& mode : catalog.modes()) modes.push_back(&mode);
  }
  for (const ModeFields* mode : modes) {
    AddOnce(spellFields_, mode->spellOutput);
    AddOnce(episodeFields_, mode->episodeOutput);
  }
  for (const std::string& name : names()) results_.insert(name);
  // The spell items go in bare as well, since names() gives them only with "Spell." in front.
  results_.insert(spellFields_.begin(), spellFields_.end());
  // Erasing comes after both inserts, so an item that one gathered mode puts out and another reads
  // counts as input.
  for (const ModeFields* mode : modes) {
    for (const std::string& name : mode->episodeInput) results_.erase(name);
  }
  // "SSC" is read as given and written back as it came ("SpellSSC" is a copy
  // of it), though no mode lists it among its inputs: a host's SSC is input.
  results_.erase(std::string(items::kSsc.text()));
}

std::vector<std::string> CsvResultColumns::names() const {
  std::vector<std::string> names;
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
  return names;
}

bool CsvResultColumns::holdsResult(const std::string& column) const {
  return results_.find(column) != results_.end();
}

}  // namespace talvik::host
