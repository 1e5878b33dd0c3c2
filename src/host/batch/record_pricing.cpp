/*
 * Prices each grouped record with every tariff set and cuts the stay item that was asked for back
 * out of the response. For each record the order is ask, grouping, price, then writing and noting
 * the amounts. The results are held in one place per set and overwritten by the next price call,
 * so they must be written and noted before it.
 */
#include "host/batch/record_pricing.h"

#include <algorithm>

#include "host/pricing/price_writer.h"
#include "host/pricing/pricing_request.h"

namespace talvik::host {

namespace {

// What the pricers of every set read, each item once.
std::vector<std::string> ItemsOf(const std::vector<const TariffSet*>& tariffs,
                                 const PricingOptions& options) {
  std::vector<std::string> items;
  for (const TariffSet* set : tariffs) {
    for (std::string& item : PricedItems(*set, options)) {
      // Items keep the order they are first met in: sets reading A, B and B, C give A, B, C.
      if (std::find(items.begin(), items.end(), item) == items.end()) {
        items.push_back(std::move(item));
      }
    }
  }
  return items;
}

}  // namespace

RecordPricing::RecordPricing(const std::vector<const TariffSet*>& tariffs,
                             const PricingOptions& options, bool written)
    : reader_(ItemsOf(tariffs, options)),
      results_(tariffs.size()),
      explained_(options.explained),
      written_(written) {
  pricers_.reserve(tariffs.size());
  for (const TariffSet* set : tariffs) pricers_.emplace_back(*set, options);
  ungrouped_.problems.push_back(
      {NoPriceReason::kUnreadable, "the record was not grouped (see its errors)"});
}

const char* RecordPricing::ask(std::string_view request) {
  request_.clear();
  stayAdded_ = AppendRequestWithPricingItems(request, request_);
  return request_.c_str();
}

RecordPricing::Response RecordPricing::price(std::string_view request, std::string_view response,
                                             bool stayAdded, std::string_view activityDate) {
  // Read once, whatever the number of sets.
  reader_.read(request, response, record_);
  for (size_t i = 0; i < pricers_.size(); ++i) {
    pricers_[i].price(record_, results_[i], activityDate);
  }
  if (!stayAdded) return {response, {}};
  // The place the reader noted is used when there is one; otherwise the response is searched.
  const std::optional<StayItemPlace> place =
      record_.stayPlace ? record_.stayPlace : FindStayItem(response);
  if (!place) return {response, {}};
  // An item of length 10 at offset 40 in 100 bytes leaves 40 bytes before and 50 after. Both are
  // views into the caller's response, so they last only as long as it does.
  return {response.substr(0, place->offset), response.substr(place->offset + place->length)};
}

void RecordPricing::appendPriceMember(const PriceResult& price, std::string& out) const {
  // The leading comma means this must follow another member, inside an object the caller has yet
  // to close.
  out += ",\"";
  out += kPriceMember;
  out += "\":";
  appendPriceJson(price, out);
}

void RecordPricing::appendPriceJson(const PriceResult& price, std::string& out) const {
  // Most records of an extract share their terms with the record before.
  WrittenTerms& terms = writtenTerms_;
  // The known flag keeps a first price with empty terms from matching the empty cache. The cache
  // changes inside a const method, so threads must not write prices through one object at once.
  if (!terms.known || terms.setting != price.setting || terms.date != price.date ||
      terms.provider != price.provider) {
    terms.json.clear();
    AppendPriceTerms(price, manifest(), terms.json);
    terms.setting = price.setting;
    terms.date = price.date;
    terms.provider = price.provider;
    terms.known = true;
  }
  out += terms.json;
  // Without explanations, what the record is paid; with them, how.
  AppendPriceAfterTerms(price, manifest(), out,
                        explained_ ? PriceDetail::kComponents : PriceDetail::kTotal);
}

void RecordPricing::noteSpellPrice() {
  if (!keepAmounts_) return;
  RecordAmounts& entry = amounts_.emplace_back();
  entry.spell = true;
  // Reads the results of the last price call. Totals of sets that were not given stay empty.
  for (size_t i = 0; i < results_.size() && i < kMostPricingSets; ++i) {
    entry.totals[i] = results_[i].total;
  }
}

void RecordPricing::noteNoPrice() {
  // An entry without a price keeps the amounts in step with the records.
  if (keepAmounts_) amounts_.emplace_back();
}

}  // namespace talvik::host
