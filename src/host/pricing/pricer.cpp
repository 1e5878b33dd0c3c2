#include "host/pricing/pricer.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "host/pricing/pricing_request.h"
#include "host/pricing/pricing_unit.h"
#include "model/grouping_codes.h"
#include "model/item_names.h"

namespace talvik::host {
namespace {

constexpr std::string_view kProviderItem = items::kProcodet.text();

std::vector<std::string> WantedItems(const TariffSet& tariffs, const PricingOptions& options) {
  std::vector<std::string> wanted = tariffs.ruleItems();
  for (std::string_view name : {kProviderItem, std::string_view(options.dateItem)}) {
    if (!name.empty() && std::find(wanted.begin(), wanted.end(), name) == wanted.end()) {
      wanted.emplace_back(name);
    }
  }
  return wanted;
}

// A count of days or units: digits only, small enough to multiply a price by.
std::optional<int64_t> Count(std::string_view text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// UZ01Z, and the error HRGs of a chapter (UZ21Z, ...): never priced.
bool IsErrorHrg(std::string_view hrg) { return hrg.starts_with(kErrorCodePrefix); }

std::string Counted(int64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Works out the price of one record, step by step, into a PriceResult.
class RecordPricing {
 public:
  RecordPricing(const TariffSet& tariffs, const PricingOptions& options,
                const GroupedRecord& record)
      : tariffs_(tariffs),
        options_(options),
        record_(record),
        decimals_(tariffs.manifest().decimals) {
    result_.mode = record.mode;
  }

  PriceResult run() {
    if (!record_.problem.empty()) {
      problem(NoPriceReason::kUnreadable, record_.problem);
      return std::move(result_);
    }
    const ModePricing* mode = ModePricingOf(record_.mode);
    if (mode == nullptr) {
      problem(NoPriceReason::kUnknownMode, record_.mode.empty()
                                               ? "the request names no grouping method"
                                               : "\"" + record_.mode + "\" is no grouping method");
      return std::move(result_);
    }
    if (mode->unit == PricingUnit::kSpell) {
      priceSpell();
    } else {
      priceUnits(*mode);
    }
    // A missing factor is reported even when the rest has no price either.
    if (tariffs_.hasFactors() && date_) {
      const ProviderFactor* factor = factorRow();
      // A factor of one changes nothing and adds no component.
      if (factor != nullptr && result_.problems.empty() &&
          factor->factor.millionths() != 1'000'000) {
        applyFactor(*factor);
      }
    }
    if (result_.problems.empty()) {
      Money total;
      for (const PriceComponent& component : result_.components) total += component.amount;
      result_.total = total;
    }
    return std::move(result_);
  }

 private:
  void problem(NoPriceReason reason, std::string message) {
    result_.problems.push_back({reason, std::move(message)});
  }
  std::string plain(Money money) const { return money.plain(decimals_); }
  std::string grouped(Money money) const { return money.grouped(decimals_); }

  // The spell: its HRG in its setting, its stay against the row's terms.
  void priceSpell() {
    const std::string& hrg = record_.hrg;
    if (hrg.empty()) {
      problem(NoPriceReason::kNoHrg, "the spell has no HRG");
    } else if (IsErrorHrg(hrg)) {
      problem(NoPriceReason::kErrorGroup, "the spell grouped to the error HRG " + hrg);
    } else if (!record_.success) {
      problem(NoPriceReason::kErrorGroup, "the spell did not group successfully (HRG " + hrg + ")");
    }
    chooseSetting();
    chooseDate();
    const std::optional<int64_t> stay = record_.stay ? Count(*record_.stay) : std::nullopt;
    if (!record_.stay) {
      problem(NoPriceReason::kNoStay, "the response has no " + std::string(kStayItem) +
                                          " (the request asks for it in ExtraSpellItems)");
    } else if (!stay) {
      problem(NoPriceReason::kNoStay, "the stay " + std::string(kStayItem) + " \"" + *record_.stay +
                                          "\" is no number of days");
    }
    if (!result_.problems.empty()) return;
    const PriceRow* row = priceRow(hrg);
    if (row != nullptr) priceStay(*row, *stay);
    priceUnbundled(record_.unbundled);
  }

  void priceStay(const PriceRow& row, int64_t stay) {
    const std::string stayText = Counted(stay, "day", "days");
    if (row.shortStayDays && stay <= *row.shortStayDays) {
      result_.components.push_back({PriceComponentKind::kShortStay,
                                    row.hrg,
                                    {{"Setting", row.setting},
                                     {"Stay", std::to_string(stay)},
                                     {"ShortStayDays", std::to_string(*row.shortStayDays)},
                                     {"ShortStayPrice", plain(*row.shortStayPrice)},
                                     {"Base", plain(row.base)}},
                                    "stay of " + stayText + ", a short stay of at most " +
                                        Counted(*row.shortStayDays, "day", "days") + ": " +
                                        grouped(*row.shortStayPrice) +
                                        " instead of the base price " + grouped(row.base),
                                    *row.shortStayPrice});
    } else {
      result_.components.push_back(
          {PriceComponentKind::kBase,
           row.hrg,
           {{"Setting", row.setting}, {"Base", plain(row.base)}},
           "base price of " + row.hrg + " (" + row.setting + ") = " + grouped(row.base),
           row.base});
    }
    if (row.trimDays && stay > *row.trimDays) {
      const int64_t days = stay - *row.trimDays;
      const Money amount = row.perDay->times(days);
      result_.components.push_back({PriceComponentKind::kExcessDays,
                                    row.hrg,
                                    {{"Stay", std::to_string(stay)},
                                     {"TrimDays", std::to_string(*row.trimDays)},
                                     {"Days", std::to_string(days)},
                                     {"PerDay", plain(*row.perDay)}},
                                    Counted(days, "day", "days") + " beyond the trim point of " +
                                        std::to_string(*row.trimDays) + " × " +
                                        grouped(*row.perDay) + " = " + grouped(amount),
                                    amount});
    }
  }

  // Every other mode: each episode is units of its HRG.
  void priceUnits(const ModePricing& mode) {
    struct Units {
      std::string hrg;
      int64_t count;
    };
    std::vector<Units> units;
    if (record_.episodes.empty()) problem(NoPriceReason::kNoHrg, "the record has no episodes");
    for (size_t i = 0; i < record_.episodes.size(); ++i) {
      const GroupedEpisode& episode = record_.episodes[i];
      const std::string which = "episode " + std::to_string(i + 1);
      if (episode.hrg.empty()) {
        problem(NoPriceReason::kNoHrg, which + " has no HRG");
        continue;
      }
      if (IsErrorHrg(episode.hrg) || !episode.success) {
        problem(NoPriceReason::kErrorGroup,
                IsErrorHrg(episode.hrg)
                    ? which + " grouped to the error HRG " + episode.hrg
                    : which + " did not group successfully (HRG " + episode.hrg + ")");
        continue;
      }
      int64_t count = 1;
      if (mode.mode == "ACC") {
        const std::optional<int64_t> days =
            episode.criticalCareDays ? Count(*episode.criticalCareDays) : std::nullopt;
        if (!days || *days == 0) {
          problem(NoPriceReason::kNoStay, which + " has no number of critical care days (" +
                                              std::string(items::kCalcCcDays.text()) + " \"" +
                                              episode.criticalCareDays.value_or("") + "\")");
          continue;
        }
        count = *days;
      }
      bool added = false;
      for (Units& known : units) {
        if (known.hrg == episode.hrg) {
          known.count += count;
          added = true;
        }
      }
      if (!added) units.push_back({episode.hrg, count});
    }
    chooseSetting();
    chooseDate();
    if (!result_.problems.empty()) return;
    for (const Units& unit : units) {
      const PriceRow* row = priceRow(unit.hrg);
      if (row == nullptr) continue;
      const Money amount = row->base.times(unit.count);
      result_.components.push_back({PriceComponentKind::kBase,
                                    unit.hrg,
                                    {{"Setting", row->setting},
                                     {"Units", std::to_string(unit.count)},
                                     {"UnitPrice", plain(row->base)}},
                                    unit.hrg + " (" + row->setting +
                                        "): " + Counted(unit.count, mode.one, mode.many) + " × " +
                                        grouped(row->base) + " = " + grouped(amount),
                                    amount});
    }
    for (const GroupedEpisode& episode : record_.episodes) priceUnbundled(episode.unbundled);
  }

  // "VC41Z*14": fourteen units of VC41Z; "RD20A": one.
  void priceUnbundled(const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
      const size_t star = entry.find('*');
      const std::string hrg = entry.substr(0, star);
      std::optional<int64_t> units = 1;
      if (star != std::string::npos) units = Count(std::string_view(entry).substr(star + 1));
      if (!units || *units == 0) {
        problem(NoPriceReason::kUnreadable,
                "the unbundled HRG \"" + entry + "\" has no whole number of units");
        continue;
      }
      if (IsErrorHrg(hrg)) {
        problem(NoPriceReason::kErrorGroup, "an unbundled HRG is the error HRG " + hrg);
        continue;
      }
      const TariffLookup<UnbundledPrice> lookup = tariffs_.unbundled(hrg, *date_);
      if (lookup.row == nullptr) {
        if (lookup.known) {
          problem(NoPriceReason::kNoRowOnDate,
                  "no price of the unbundled " + hrg + " is valid on " + date_->iso());
        } else {
          problem(NoPriceReason::kUnpricedHrg, "the set has no price for the unbundled " + hrg);
        }
        continue;
      }
      const Money price = lookup.row->unitPrice;
      const Money amount = price.times(*units);
      result_.components.push_back(
          {PriceComponentKind::kUnbundled,
           hrg,
           {{"Units", std::to_string(*units)}, {"UnitPrice", plain(price)}},
           "unbundled " + hrg + ": " + Counted(*units, "unit", "units") + " × " + grouped(price) +
               " = " + grouped(amount),
           amount});
    }
  }

  const PriceRow* priceRow(const std::string& hrg) {
    const TariffLookup<PriceRow> lookup = tariffs_.price(hrg, result_.setting, *date_);
    if (lookup.row == nullptr) {
      if (lookup.known) {
        problem(NoPriceReason::kNoRowOnDate,
                "no price of " + hrg + " (" + result_.setting + ") is valid on " + date_->iso());
      } else {
        problem(NoPriceReason::kUnpricedHrg,
                "the set has no price for " + hrg + " (" + result_.setting + ")");
      }
    }
    return lookup.row;
  }

  void chooseSetting() {
    const std::vector<const SettingRule*>& rules = tariffs_.rulesOf(record_.mode);
    for (const SettingRule* rule : rules) {
      bool holds = true;
      for (const SettingCondition& condition : rule->conditions) {
        const std::string* value = record_.item(condition.item);
        holds = holds && value != nullptr && condition.matches(*value);
      }
      if (holds) {
        result_.setting = rule->setting;
        return;
      }
    }
    if (rules.empty()) {
      problem(NoPriceReason::kNoSetting, "the set has no setting rule for " + record_.mode);
      return;
    }
    std::string values;
    std::vector<std::string_view> named;
    for (const SettingRule* rule : rules) {
      for (const SettingCondition& condition : rule->conditions) {
        if (std::find(named.begin(), named.end(), condition.item) != named.end()) continue;
        named.push_back(condition.item);
        const std::string* value = record_.item(condition.item);
        values += (values.empty() ? "" : ", ") + condition.item + " " +
                  (value == nullptr ? std::string("(none)") : "\"" + *value + "\"");
      }
    }
    problem(NoPriceReason::kNoSetting,
            "no setting rule of " + record_.mode + " holds for " + values);
  }

  void chooseDate() {
    if (!options_.dateItem.empty()) {
      const std::string* text = record_.item(options_.dateItem);
      if (text == nullptr || text->empty()) {
        problem(NoPriceReason::kNoDate, "the record has no " + options_.dateItem);
        return;
      }
      date_ = TariffDate::parseRecord(*text);
      if (!date_) {
        problem(NoPriceReason::kNoDate,
                "the " + options_.dateItem + " \"" + *text + "\" is not a date");
        return;
      }
    } else if (tariffs_.singlePeriod()) {
      date_ = tariffs_.singlePeriod()->from;
    } else {
      problem(NoPriceReason::kNoDate,
              "the set's prices are valid for several periods, and no item was named to read "
              "the record's activity date from");
      return;
    }
    result_.date = date_->iso();
  }

  // What the factor of the record's provider adds to the components.
  void applyFactor(const ProviderFactor& row) {
    Money subtotal;
    for (const PriceComponent& component : result_.components) subtotal += component.amount;
    const Money factored = row.factor.apply(subtotal, tariffs_.manifest().rounding);
    const Money amount = factored - subtotal;
    const std::string& provider = result_.provider;
    const std::string whose = provider.empty() ? "no provider, the factor of every provider"
                              : row.provider == kAnyProvider
                                  ? "provider " + provider + ", the factor of every provider"
                                  : "provider " + provider;
    result_.components.push_back(
        {PriceComponentKind::kProviderFactor,
         "",
         {{"Provider", provider},
          {"Factor", row.factor.text()},
          {"Subtotal", plain(subtotal)},
          {"Rounding", std::string(RoundingRuleName(tariffs_.manifest().rounding))}},
         whose + ": " + grouped(subtotal) + " × " + row.factor.text() + " = " + grouped(factored) +
             ", " + (amount.minor() < 0 ? "" : "+") + grouped(amount),
         amount});
  }

  const ProviderFactor* factorRow() {
    const std::string* provider = record_.item(kProviderItem);
    result_.provider = provider == nullptr ? "" : *provider;
    const TariffLookup<ProviderFactor> lookup = tariffs_.factor(result_.provider, *date_);
    if (lookup.row != nullptr) return lookup.row;
    const bool named = !result_.provider.empty();
    if (lookup.known) {
      problem(NoPriceReason::kNoRowOnDate,
              (named ? "no factor of provider " + result_.provider
                     : "no factor of every provider (*), which a record without a provider (" +
                           std::string(kProviderItem) + ") takes,") +
                  " is valid on " + date_->iso());
    } else {
      problem(NoPriceReason::kNoFactor,
              (named ? "provider " + result_.provider + " has no factor"
                     : "the record names no provider (" + std::string(kProviderItem) + ")") +
                  ", and the set has no factor for every provider (*)");
    }
    result_.provider.clear();
    return nullptr;
  }

  const TariffSet& tariffs_;
  const PricingOptions& options_;
  const GroupedRecord& record_;
  const int decimals_;
  std::optional<TariffDate> date_;
  PriceResult result_;
};

}  // namespace

Pricer::Pricer(const TariffSet& tariffs, PricingOptions options)
    : tariffs_(tariffs), options_(std::move(options)), reader_(WantedItems(tariffs, options_)) {}

PriceResult Pricer::price(std::string_view request, std::string_view response) {
  reader_.read(request, response, record_);
  return price(record_);
}

PriceResult Pricer::price(const GroupedRecord& record) const {
  return RecordPricing(tariffs_, options_, record).run();
}

}  // namespace talvik::host
