// What differs between two tariff sets, such as one year's and the next's:
// the manifest's terms, the setting rules, and the terms of each price, each
// unbundled price and each factor, matched by what they price. Validity dates
// are not compared: the same key valid for another period with the same terms
// is no change, so that two years' sets show only what was repriced.
#ifndef TALVIK_HOST_PRICING_TARIFF_DIFF_H_
#define TALVIK_HOST_PRICING_TARIFF_DIFF_H_

#include <string>
#include <vector>

#include "host/pricing/tariff_set.h"

namespace talvik::host {

struct TariffChange {
  enum class Kind { kAdded, kRemoved, kChanged };
  Kind kind;
  std::string what;    // "price FF26B (elective)", "unbundled VC41Z", "factor RX1", ...
  std::string before;  // its terms in the first set; empty when added
  std::string after;   // its terms in the second; empty when removed
};

// The changes from `before` to `after`: the manifest, the setting rules, then
// the prices by HRG and setting, the unbundled prices, the factors.
std::vector<TariffChange> DiffTariffSets(const TariffSet& before, const TariffSet& after);

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_TARIFF_DIFF_H_
