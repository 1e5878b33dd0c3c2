// RecordPricing: how a grouper prices each record it groups (`talvik group
// --tariffs`, `talvik compare --tariffs`). It asks the request for the stay
// pricing reads, takes that item out of the response again, so that the
// response is byte for byte what the request gets without pricing, and prices
// the record with each of its tariff sets: the first for the output (a JSON
// line's "Price" member, a CSV row's price columns), each one for the amounts
// a comparison sums (`amounts()`, when kept).
#ifndef TALVIK_HOST_BATCH_RECORD_PRICING_H_
#define TALVIK_HOST_BATCH_RECORD_PRICING_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/pricing/grouped_record.h"
#include "host/pricing/money.h"
#include "host/pricing/price_result.h"
#include "host/pricing/pricer.h"
#include "host/pricing/tariff_set.h"

namespace talvik::host {

// The most tariff sets one grouper prices with: its own, and for a comparison
// the first side's, which prices the second side's results at the old prices.
inline constexpr size_t kMostPricingSets = 2;

// What one output record was priced at, for a comparison.
struct RecordAmounts {
  // The record carries its spell's price: every JSON line that was grouped,
  // the first grouped row of a CSV spell. Records that were not grouped, and
  // a CSV spell's other rows, carry none.
  bool spell = false;
  // The total under each set, in the order the sets were given; none: no
  // price (see the reasons of the output).
  std::array<std::optional<Money>, kMostPricingSets> totals;
};

class RecordPricing {
 public:
  // `tariffs`: one set or two, each outliving this. `written`: the output
  // carries the price; else it is as without pricing, and the prices serve
  // the amounts alone.
  RecordPricing(const std::vector<const TariffSet*>& tariffs, const PricingOptions& options,
                bool written = true);

  // The request to group in place of `request`, asking for the stay as well:
  // NUL-terminated, valid until the next call. `stayAdded()` then tells
  // whether the item was added (a request may ask for it itself).
  const char* ask(std::string_view request);
  bool stayAdded() const { return stayAdded_; }

  // The response as it is without the stay item pricing asked for: the bytes
  // before the item and those after it.
  struct Response {
    std::string_view before;
    std::string_view after;
    size_t size() const { return before.size() + after.size(); }
  };

  // After grouping: prices the record that `request` (as given, without the
  // stay) grouped to as `response` with every set, and gives the response
  // without the stay item when `stayAdded`. `activityDate`: the record's date
  // when the caller has it (a CSV cell), else empty.
  Response price(std::string_view request, std::string_view response, bool stayAdded,
                 std::string_view activityDate = {});
  // The price under the first set of the record priced last.
  const PriceResult& result() const { return results_.front(); }
  // The price of a record that was not grouped (an error record): none, for
  // that reason.
  const PriceResult& ungrouped() const { return ungrouped_; }
  const TariffManifest& manifest() const { return pricers_.front().tariffs().manifest(); }
  bool explained() const { return explained_; }
  bool written() const { return written_; }
  // How many sets it prices with.
  size_t sets() const { return pricers_.size(); }

  // Appends `,"Price":{...}` of `price`: its terms and total, and when
  // explained each of its components with its inputs and arithmetic.
  void appendPriceMember(const PriceResult& price, std::string& out) const;
  // Appends the member's value alone, the JSON object (a database's price).
  void appendPriceJson(const PriceResult& price, std::string& out) const;

  // From here on, one entry a record in `amounts()` (see RecordAmounts), each
  // record noted by the grouper with `noteSpellPrice` or `noteNoPrice`.
  void keepAmounts() { keepAmounts_ = true; }
  void noteSpellPrice();
  void noteNoPrice();
  std::vector<RecordAmounts>& amounts() { return amounts_; }

 private:
  std::vector<Pricer> pricers_;
  GroupedRecordReader reader_;  // of what every set reads
  GroupedRecord record_;
  std::vector<PriceResult> results_;  // one per set
  PriceResult ungrouped_;
  const bool explained_;
  const bool written_;
  std::string request_;
  bool stayAdded_ = false;
  bool keepAmounts_ = false;
  std::vector<RecordAmounts> amounts_;
  // The terms of the price member written last, as JSON, for the next one
  // of the same terms (every price has the first set's currency).
  struct WrittenTerms {
    bool known = false;
    std::string setting;
    std::string date;
    std::string provider;
    std::string json;
  };
  mutable WrittenTerms writtenTerms_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_BATCH_RECORD_PRICING_H_
