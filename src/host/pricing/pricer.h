// Pricer: prices grouped records with one tariff set. A record's setting comes
// from the set's rules, its prices from the rows valid on its activity date;
// an admitted spell is paid its base price (or short-stay price) and the days
// of its stay beyond the trim point, every other record its units, and either
// its unbundled HRGs per unit and the provider's factor on the whole.
#ifndef TALVIK_HOST_PRICING_PRICER_H_
#define TALVIK_HOST_PRICING_PRICER_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/pricing/grouped_record.h"
#include "host/pricing/price_result.h"
#include "host/pricing/tariff_date.h"
#include "host/pricing/tariff_set.h"

namespace talvik::host {

struct PricingOptions {
  // The item that holds a record's activity date (YYYYMMDD or YYYY-MM-DD), as
  // the response's spell or the request's first episode gives it; empty: the
  // set's single period, for a set that has one.
  std::string dateItem;
  // Each component with its inputs and its arithmetic in words; without, its
  // kind, HRG and amount alone, for output that keeps only the amounts (it
  // costs a third of the time).
  bool explained = true;
};

// The items a pricer with `tariffs` and `options` reads of a record: those
// its setting rules name, the provider and the activity date's item; each
// once. A reader of records for several pricers reads those of each.
std::vector<std::string> PricedItems(const TariffSet& tariffs, const PricingOptions& options);

class Pricer {
 public:
  // `tariffs` must outlive the pricer.
  explicit Pricer(const TariffSet& tariffs, PricingOptions options = {});

  // The price of the record that `request` grouped to as `response`. One
  // call at a time: the pricer reuses its storage. `activityDate`, when not
  // empty, is the record's date as records write dates (YYYYMMDD or
  // YYYY-MM-DD), given by the caller (a CSV cell that is no data item, say)
  // in place of the item of the options.
  PriceResult price(std::string_view request, std::string_view response,
                    std::string_view activityDate = {});
  // The same into `result`, reusing the storage a former price left in it:
  // for a command that prices every record it groups.
  void price(std::string_view request, std::string_view response, PriceResult& result,
             std::string_view activityDate = {});
  // The same for a record already read.
  PriceResult price(const GroupedRecord& record, std::string_view activityDate = {}) const;
  void price(const GroupedRecord& record, PriceResult& result,
             std::string_view activityDate = {}) const;

  const TariffSet& tariffs() const { return tariffs_; }

 private:
  const TariffSet& tariffs_;
  const PricingOptions options_;
  GroupedRecordReader reader_;
  GroupedRecord record_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_PRICER_H_
