/*
 * Prices one spell again and again with its stay replaced, and collects the totals as a curve. The
 * record's stay and the price's date are parsed first, and without them there is no curve. The
 * price row then gives the trim point, which together with the stay decides how far the curve
 * runs. The stays to price come out sorted and distinct, and so do the points.
 */
#include "server/stay_curve.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "host/pricing/pricing_unit.h"
#include "host/pricing/tariff_date.h"

namespace talvik::server {

namespace {

// The days past the later of the trim point and the stay that the curve goes on.
constexpr int64_t kDaysPast = 7;
// How many evenly spaced points follow the daily ones.
constexpr int64_t kSpacedStays = 100;

std::optional<int64_t> Days(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  int64_t days = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), days);
  // The whole text has to be a number: "12" gives 12, while "12d", "-1" and a number too large for
  // int64_t give none.
  if (error != std::errc() || end != text->data() + text->size() || days < 0) return std::nullopt;
  return days;
}

std::vector<int64_t> StaysOf(const StayCurve& curve) {
  const int64_t last =
      std::max<int64_t>(curve.trimDays.value_or(0), std::max<int64_t>(curve.stay, 0)) + kDaysPast;
  std::vector<int64_t> stays;
  for (int64_t stay = 0; stay <= std::min(last, kDailyStays); ++stay) stays.push_back(stay);
  if (last > kDailyStays) {
    // With a stay of 1000 and no later trim point, last is 1007 and the step 607 / 100 = 6: 406,
    // 412 and so on to 1006. The lower bound of 1 keeps the loop moving when fewer than 100 days
    // remain.
    const int64_t step = std::max<int64_t>(1, (last - kDailyStays) / kSpacedStays);
    for (int64_t stay = kDailyStays + step; stay < last; stay += step) stays.push_back(stay);
    stays.push_back(last);
    stays.push_back(curve.stay);
    if (curve.trimDays) stays.push_back(*curve.trimDays);
    if (curve.trimDays) stays.push_back(*curve.trimDays + 1);
    // The appended stays are out of order and may repeat a daily one, and unique drops only
    // neighbours.
    std::sort(stays.begin(), stays.end());
    stays.erase(std::unique(stays.begin(), stays.end()), stays.end());
  }
  return stays;
}

}  // namespace

std::optional<StayCurve> PriceAgainstStay(const host::Pricer& pricer,
                                          const host::GroupedRecord& record,
                                          const host::PriceResult& price) {
  const host::ModePricing* mode = host::ModePricingOf(record.mode);
  const std::optional<int64_t> stay = Days(record.stay);
  const std::optional<host::TariffDate> day = host::TariffDate::parseIso(price.date);
  if (mode == nullptr || mode->unit != host::PricingUnit::kSpell || !price.priced() || !stay ||
      !day) {
    return std::nullopt;
  }
  StayCurve curve;
  curve.stay = *stay;
  if (const host::PriceRow* row = pricer.tariffs().price(record.hrg, price.setting, *day).row) {
    curve.trimDays = row->trimDays;
    curve.shortStayDays = row->shortStayDays;
  }
  host::GroupedRecord atStay = record;
  host::PriceResult priced;
  for (const int64_t days : StaysOf(curve)) {
    atStay.stay = std::to_string(days);
    pricer.price(atStay, priced);
    if (priced.total) curve.points.push_back({days, *priced.total});
  }
  return curve;
}

}  // namespace talvik::server
