// KeptTariffSets: the tariff sets one database process or connection has
// loaded, by folder. Each is loaded and checked on first use, as every
// command loads one (a set with any fault is refused), and kept for the calls
// after; a set with faults is not kept, so that a call after the folder was
// mended loads it again.
#ifndef TALVIK_DATABASE_KEPT_TARIFF_SETS_H_
#define TALVIK_DATABASE_KEPT_TARIFF_SETS_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/tariff_set_pricing.h"

namespace talvik::database {

class KeptTariffSets {
 public:
  // The set in `directory`; null, with `faults` saying, as the commands say
  // it, what is wrong with it ("the tariff set DIR has 2 faults, so it cannot
  // price", then each fault with its file and line on a line of its own,
  // indented by two blanks), when it has any.
  TariffSetPricing* find(const std::string& directory, std::string& faults);
  // Lets go of every set whose folder is not among `directories`.
  void keepOnly(const std::vector<std::string>& directories);
  size_t size() const { return sets_.size(); }

 private:
  std::map<std::string, std::unique_ptr<TariffSetPricing>, std::less<>> sets_;
};

}  // namespace talvik::database

#endif  // TALVIK_DATABASE_KEPT_TARIFF_SETS_H_
