/*
 * Makes the plain and the explained pricing on demand over one shared tariff set. Both hold a bare
 * pointer to it, so tariffs_ is declared first and destroyed last.
 */
#include "database/tariff_set_pricing.h"

#include <utility>

namespace talvik::database {

TariffSetPricing::TariffSetPricing(std::unique_ptr<host::TariffSet> tariffs)
    : tariffs_(std::move(tariffs)) {}

host::RecordPricing& TariffSetPricing::pricing(bool explained) {
  std::unique_ptr<host::RecordPricing>& pricing = explained ? explained_ : plain_;
  if (!pricing) {
    host::PricingOptions options;
    options.explained = explained;
    pricing = std::make_unique<host::RecordPricing>(
        std::vector<const host::TariffSet*>{tariffs_.get()}, options);
  }
  return *pricing;
}

}  // namespace talvik::database
