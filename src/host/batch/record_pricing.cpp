#include "host/batch/record_pricing.h"

#include "host/pricing/price_writer.h"
#include "host/pricing/pricing_request.h"

namespace talvik::host {

RecordPricing::RecordPricing(const std::vector<const TariffSet*>& tariffs,
                             const PricingOptions& options, bool written)
    : results_(tariffs.size()), explained_(options.explained), written_(written) {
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

size_t RecordPricing::price(std::string_view request, char* response, size_t length, bool stayAdded,
                            std::string_view activityDate) {
  const std::string_view text(response, length);
  for (size_t i = 0; i < pricers_.size(); ++i) {
    pricers_[i].price(request, text, results_[i], activityDate);
  }
  // The stay read, the response is written as it is without it.
  return stayAdded ? RemoveStayItem(response, length) : length;
}

void RecordPricing::appendPriceMember(const PriceResult& price, std::string& out) const {
  out += ",\"";
  out += kPriceMember;
  out += "\":";
  AppendPriceJson(price, manifest(), out);
}

void RecordPricing::noteSpellPrice() {
  if (!keepAmounts_) return;
  RecordAmounts& entry = amounts_.emplace_back();
  entry.spell = true;
  for (size_t i = 0; i < results_.size() && i < kMostPricingSets; ++i) {
    entry.totals[i] = results_[i].total;
  }
}

void RecordPricing::noteNoPrice() {
  if (keepAmounts_) amounts_.emplace_back();
}

}  // namespace talvik::host
