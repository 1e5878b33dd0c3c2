// TariffSetPricing: one tariff set a database prices with, loaded, and the
// pricing of records with it (RecordPricing, as `talvik group --tariffs`
// prices), with and without each component's inputs and arithmetic, each
// made at its first use. The record's activity date is the call's, else the
// set's single period.
#ifndef TALVIK_DATABASE_TARIFF_SET_PRICING_H_
#define TALVIK_DATABASE_TARIFF_SET_PRICING_H_

#include <memory>

#include "host/batch/record_pricing.h"
#include "host/pricing/tariff_set.h"

namespace talvik::database {

class TariffSetPricing {
 public:
  explicit TariffSetPricing(std::unique_ptr<host::TariffSet> tariffs);

  const host::TariffSet& tariffs() const { return *tariffs_; }
  // `explained`: as `talvik group --tariffs --explain` prices.
  host::RecordPricing& pricing(bool explained);

 private:
  std::unique_ptr<host::TariffSet> tariffs_;
  std::unique_ptr<host::RecordPricing> plain_;
  std::unique_ptr<host::RecordPricing> explained_;
};

}  // namespace talvik::database

#endif  // TALVIK_DATABASE_TARIFF_SET_PRICING_H_
