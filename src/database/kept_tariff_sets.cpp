/*
 * Serves tariff sets from a map keyed by folder, loading on a miss and turning the faults found
 * into one message when the load gives no set.
 */
#include "database/kept_tariff_sets.h"

#include <algorithm>

namespace talvik::database {

// The map owns what is returned: the pointer holds until keepOnly() drops its folder. `faults` is
// written only when a load fails.
TariffSetPricing* KeptTariffSets::find(const std::string& directory, std::string& faults) {
  if (auto kept = sets_.find(directory); kept != sets_.end()) return kept->second.get();
  std::vector<host::TariffFault> found;
  std::unique_ptr<host::TariffSet> tariffs = host::TariffSet::load(directory, found);
  if (!tariffs) {
    faults = "the tariff set " + directory + " has " + std::to_string(found.size()) +
             (found.size() == 1 ? " fault" : " faults") + ", so it cannot price";
    for (const host::TariffFault& fault : found) faults += "\n  " + fault.text();
    return nullptr;
  }
  auto pricing = std::make_unique<TariffSetPricing>(std::move(tariffs));
  return sets_.emplace(directory, std::move(pricing)).first->second.get();
}

// Folders match by exact text, and an empty list drops every set.
void KeptTariffSets::keepOnly(const std::vector<std::string>& directories) {
  std::erase_if(sets_, [&](const auto& entry) {
    return std::find(directories.begin(), directories.end(), entry.first) == directories.end();
  });
}

}  // namespace talvik::database
