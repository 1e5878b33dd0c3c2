/*
 * Prices one spell at a time and spreads the result over the tally and the spell index. A spell
 * without a price has its reasons counted and goes no further; a priced one has its components
 * summed per HRG, then its totals added, then its stay placed. All these steps read result_, which
 * the next pricing fills again, and paid_ holds views of the HRG names in it, so a spell must be
 * counted to its end before the next begins.
 */
#include "host/report/price_counter.h"

#include <algorithm>
#include <charconv>

#include "host/pricing/pricing_request.h"

namespace talvik::host {

namespace {

PricingOptions Unexplained() {
  PricingOptions options;
  options.explained = false;
  return options;
}

// Adds in minor units, so sums are exact and no rounding builds up over many spells.
Money Plus(Money a, Money b) { return Money::fromMinor(a.minor() + b.minor()); }

bool HasComponent(const PriceResult& result, PriceComponentKind kind) {
  return std::any_of(result.components.begin(), result.components.end(),
                     [kind](const PriceComponent& c) { return c.kind == kind; });
}

}  // namespace

PriceCounter::PriceCounter(const TariffSet& tariffs)
    : tariffs_(tariffs), pricer_(tariffs, Unexplained()) {}

void PriceCounter::count(const ReportedSpell& spell, ReportTally& tally, SpellIndex& index) {
  if (spell.request == nullptr || spell.response == nullptr) return;
  count(spell.mode, spell.id, spell.requestText, spell.responseText,
        TextMember(*spell.response, std::string(kStayItem).c_str()), spell.lineOf(0), tally, index);
}

void PriceCounter::count(std::string_view mode, std::string_view id, std::string_view request,
                         std::string_view response, std::string_view stay, uint64_t line,
                         ReportTally& tally, SpellIndex& index) {
  pricer_.price(request, response, result_);
  if (!result_.priced()) {
    // A reason once per spell, however many episodes give it.
    std::vector<NoPriceReason> said;
    for (const PriceProblem& problem : result_.problems) {
      if (std::find(said.begin(), said.end(), problem.reason) != said.end()) continue;
      said.push_back(problem.reason);
      const std::string_view reason = NoPriceReasonName(problem.reason);
      tally.countUnpriced(mode, reason, id, line);
      index.add("unpriced", mode, reason, "", id, line);
    }
    return;
  }
  // A base of 1000 and excess days of 200 on one HRG, 50 unbundled on another and a factor of 30
  // give two entries in paid_, with excess 200 and factors 30 for the spell as a whole.
  Money excess, factors;
  // The spell's components summed per HRG (a base price and the days beyond
  // trim are one HRG's), so that each HRG counts the spell once.
  paid_.clear();
  for (const PriceComponent& component : result_.components) {
    // A provider factor is kept out of the HRGs' figures and reaches the tally through the spell's
    // totals alone.
    if (component.kind == PriceComponentKind::kProviderFactor) {
      factors = Plus(factors, component.amount);
      continue;
    }
    auto it = std::find_if(paid_.begin(), paid_.end(), [&component](const auto& hrgPaid) {
      return hrgPaid.first == component.hrg;
    });
    if (it == paid_.end()) it = paid_.insert(paid_.end(), {component.hrg, MoneyFigure()});
    MoneyFigure& paid = it->second;
    ++paid.components;
    switch (component.kind) {
      case PriceComponentKind::kBase:
      case PriceComponentKind::kShortStay:
        paid.core = Plus(paid.core, component.amount);
        break;
      case PriceComponentKind::kExcessDays:
        // Added twice on purpose: once for the HRG's row, once for the spell's total of excess
        // days.
        paid.excess = Plus(paid.excess, component.amount);
        excess = Plus(excess, component.amount);
        break;
      case PriceComponentKind::kUnbundled:
        paid.unbundled = Plus(paid.unbundled, component.amount);
        break;
      case PriceComponentKind::kProviderFactor:
        break;
    }
  }
  for (const auto& [hrg, paid] : paid_) {
    tally.countMoney(mode, hrg, paid, id, line);
    index.add("money", mode, hrg, "", id, line);
  }
  tally.countPriced(*result_.total, excess, factors);
  countStay(mode, id, stay, line, tally, index);
}

void PriceCounter::countStay(std::string_view mode, std::string_view id, std::string_view stayText,
                             uint64_t line, ReportTally& tally, SpellIndex& index) {
  // Only a record priced on its stay has one: an admitted spell.
  int64_t stay = 0;
  // The whole text must be a number: "12" counts, while "12 days" or "3.5" stops before the end
  // and leaves the spell out of the stays. Its money is already counted by then.
  const auto [end, error] =
      std::from_chars(stayText.data(), stayText.data() + stayText.size(), stay);
  if (stayText.empty() || error != std::errc() || end != stayText.data() + stayText.size()) {
    return;
  }
  // The first base or short-stay component names the HRG whose row the stay is held against; a
  // spell paid only for unbundled parts has none and is left out.
  auto core = std::find_if(
      result_.components.begin(), result_.components.end(), [](const PriceComponent& c) {
        return c.kind == PriceComponentKind::kBase || c.kind == PriceComponentKind::kShortStay;
      });
  const std::optional<TariffDate> date = TariffDate::parseIso(result_.date);
  if (core == result_.components.end() || !date) return;
  // Looked up by the setting and date the pricing settled on, to get at the limits in the row.
  const PriceRow* row = tariffs_.price(core->hrg, result_.setting, *date).row;
  if (row == nullptr) return;
  // The band follows from what was paid, not from comparing the stay with the limits, so the stays
  // agree with the money: a short-stay price is short, a base price with excess days is beyond, a
  // base price alone is within.
  const StayBand band = core->kind == PriceComponentKind::kShortStay ? StayBand::kShort
                        : HasComponent(result_, PriceComponentKind::kExcessDays)
                            ? StayBand::kBeyond
                            : StayBand::kWithin;
  // -1 stands for a row without that limit; the CSV of stays writes it as an empty cell.
  const StayKey key{row->hrg, row->setting, row->trimDays.value_or(-1),
                    row->shortStayDays.value_or(-1)};
  tally.countStay(key, band, stay, id, line);
  index.add("stay", mode, key.hrg + " " + key.setting, StayBandName(band), id, line);
}

}  // namespace talvik::host
