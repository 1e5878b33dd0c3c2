/*
 * Prices one grouped record at a time against a tariff set. For each record a short-lived worker
 * checks the record, chooses its setting and date, looks up rows and adds one component for each
 * charge; the total is the sum of those components. Problems are collected in the result instead
 * of stopping at the first where possible, and a single one is enough to leave the record without
 * a total. Setting and date must be chosen before any row is looked up, and the provider factor
 * comes last because it works on the sum of everything before it. The result's component storage
 * carries over from record to record.
 */
#include "host/pricing/pricer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "host/pricing/pricing_request.h"
#include "host/pricing/pricing_unit.h"
#include "model/grouping_codes.h"
#include "model/item_names.h"

namespace talvik::host {
namespace {

constexpr std::string_view kProviderItem = items::kProcodet.text();

// A count of days or units: digits only, small enough to multiply a price by.
std::optional<int64_t> Count(std::string_view text) {
  // At most six characters keeps a count at 999,999 or below. The parse must also end exactly at
  // the end of the text, which turns away "12a" and "3.5"; the sign check is needed because
  // from_chars accepts a leading minus.
  if (text.empty() || text.size() > 6) return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// UZ01Z, and the error HRGs of a chapter (UZ21Z, ...): never priced.
bool IsErrorHrg(std::string_view hrg) { return hrg.starts_with(kErrorCodePrefix); }

void AppendNumber(std::string& out, int64_t number) {
  // The longest int64_t takes 20 characters, 19 digits and a minus sign, so to_chars cannot run
  // out of room and its error code needs no check.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, static_cast<size_t>(end - digits));
}

std::string Number(int64_t number) {
  std::string text;
  AppendNumber(text, number);
  return text;
}

// "1 day", "12 days".
void AppendCounted(std::string& out, int64_t count, std::string_view one, std::string_view many) {
  AppendNumber(out, count);
  out += ' ';
  // Zero takes the plural: "0 days".
  out += count == 1 ? one : many;
}

// Indexes count from zero, messages from one: index 0 reads "episode 1".
std::string Episode(size_t index) { return "episode " + Number(static_cast<int64_t>(index) + 1); }

// Works out the price of one record, step by step, into a PriceResult whose
// storage a former record may have left (its components' texts are reused).
class RecordPricing {
 public:
  RecordPricing(const TariffSet& tariffs, const PricingOptions& options,
                const GroupedRecord& record, std::string_view activityDate, PriceResult& result)
      : tariffs_(tariffs),
        options_(options),
        record_(record),
        activityDate_(activityDate),
        decimals_(tariffs.manifest().decimals),
        result_(result) {
    // Everything a former record left is reset here except the components. Those stay as storage
    // for add() to overwrite, and run() removes the ones that were not reused.
    result_.mode = record.mode;
    result_.setting.clear();
    result_.date.clear();
    result_.provider.clear();
    result_.total.reset();
    result_.problems.clear();
  }

  // After this, either the total is set or `problems` has at least one entry, never both.
  // Components may remain beside problems, since pricing can fail after some were added.
  void run() {
    price();
    // This runs even when price() stopped early, as the result would otherwise still show a former
    // record's components. If that record left four and this one used two, the last two go.
    result_.components.erase(result_.components.begin() + static_cast<std::ptrdiff_t>(used_),
                             result_.components.end());
    if (result_.problems.empty()) {
      const std::optional<Money> total = sum(used_);
      if (total) {
        result_.total = *total;
      } else {
        tooLarge("the total");
      }
    }
  }

 private:
  void price() {
    // Nothing else in an unreadable record is examined, so this is its one problem.
    if (!record_.problem.empty()) {
      problem(NoPriceReason::kUnreadable, record_.problem);
      return;
    }
    const ModePricing* mode = ModePricingOf(record_.mode);
    if (mode == nullptr) {
      problem(NoPriceReason::kUnknownMode, record_.mode.empty()
                                               ? "the request names no grouping method"
                                               : "\"" + record_.mode + "\" is no grouping method");
      return;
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
  }

  void problem(NoPriceReason reason, std::string message) {
    result_.problems.push_back({reason, std::move(message)});
  }
  void tooLarge(std::string_view what) {
    problem(NoPriceReason::kTooLarge, std::string(what) + " is too large to hold");
  }
  // The sum of the first `count` components; nothing when too large.
  std::optional<Money> sum(size_t count) const {
    // The loop ends as soon as a partial sum is too large, and the caller then gets nothing
    // instead of a wrong amount.
    std::optional<Money> total = Money();
    for (size_t i = 0; i < count && total; ++i) total = total->plus(result_.components[i].amount);
    return total;
  }
  // `price` times `count`, or nothing with the problem of `what`.
  std::optional<Money> multiplied(Money price, int64_t count, std::string_view what) {
    // The problem is reported here, so a caller that gets nothing just leaves out the component
    // and must not report it again.
    const std::optional<Money> amount = price.times(count);
    if (!amount) tooLarge(what);
    return amount;
  }

  // The next component, in the storage of one a former record left when there
  // is one. Its inputs and arithmetic are written only when `explained()`.
  PriceComponent& add(PriceComponentKind kind, std::string_view hrg, Money amount) {
    // With `used_` at 1 and three components left over, the second is overwritten; the list grows
    // only once the leftovers run out. Finish with the returned reference before the next add(),
    // which may grow the list. Inputs and arithmetic are cleared because an unexplained price
    // never writes them, and old text would show through.
    if (used_ == result_.components.size()) result_.components.emplace_back();
    PriceComponent& component = result_.components[used_++];
    component.kind = kind;
    component.hrg.assign(hrg);
    component.inputs.clear();
    component.arithmetic.clear();
    component.amount = amount;
    return component;
  }
  bool explained() const { return options_.explained; }
  std::string plain(Money money) const { return money.plain(decimals_); }
  void grouped(std::string& out, Money money) const { money.appendGrouped(out, decimals_); }

  // The spell: its HRG in its setting, its stay against the row's terms.
  void priceSpell() {
    // HRG, setting, date and stay are all checked before giving up, so one pass reports every one
    // of them that is wrong. The HRG tests form a chain and give at most one problem between them.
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
    int64_t stay = 0;
    if (!record_.stay) {
      problem(NoPriceReason::kNoStay, "the response has no " + std::string(kStayItem) +
                                          " (the request asks for it in ExtraSpellItems)");
    } else if (const std::optional<int64_t> days = Count(*record_.stay)) {
      stay = *days;
    } else {
      problem(NoPriceReason::kNoStay, "the stay " + std::string(kStayItem) + " \"" + *record_.stay +
                                          "\" is no number of days");
    }
    // No lookup may happen past this point without a setting and a date; priceRow() and
    // priceUnbundled() dereference the date unchecked.
    if (!result_.problems.empty()) return;
    const PriceRow* row = priceRow(hrg);
    // A missing row has already been reported by priceRow(). The unbundled HRGs are still worked
    // through so that their problems are listed too.
    if (row != nullptr) {
      priceBase(*row, stay);
      priceExcessDays(*row, stay);
    }
    priceUnbundled(record_.unbundled);
  }

  // The short-stay price for a stay within the row's short stay, else the base price.
  void priceBase(const PriceRow& row, int64_t stay) {
    // The limit is inclusive: with a short stay of 1 day, stays of 0 and 1 take the short-stay
    // price and a stay of 2 the base price. A row with ShortStayDays must also have a short-stay
    // price, which is dereferenced directly.
    if (row.shortStayDays && stay <= *row.shortStayDays) {
      PriceComponent& component = add(PriceComponentKind::kShortStay, row.hrg, *row.shortStayPrice);
      if (!explained()) return;
      component.inputs = {{"Setting", row.setting},
                          {"Stay", Number(stay)},
                          {"ShortStayDays", Number(*row.shortStayDays)},
                          {"ShortStayPrice", plain(*row.shortStayPrice)},
                          {"Base", plain(row.base)}};
      std::string& text = component.arithmetic;
      text += "stay of ";
      AppendCounted(text, stay, "day", "days");
      text += ", a short stay of at most ";
      AppendCounted(text, *row.shortStayDays, "day", "days");
      text += ": ";
      grouped(text, *row.shortStayPrice);
      text += " instead of the base price ";
      grouped(text, row.base);
    } else {
      PriceComponent& component = add(PriceComponentKind::kBase, row.hrg, row.base);
      if (!explained()) return;
      component.inputs = {{"Setting", row.setting}, {"Base", plain(row.base)}};
      std::string& text = component.arithmetic;
      text += "base price of ";
      text += row.hrg;
      text += " (";
      text += row.setting;
      text += ") = ";
      grouped(text, row.base);
    }
  }

  // Each day of the stay beyond the trim point.
  void priceExcessDays(const PriceRow& row, int64_t stay) {
    // A stay equal to the trim point adds nothing. With a trim point of 5 days, a stay of 7 and
    // 250.00 a day, `days` is 2 and the component 500.00. A row with a trim point must have a
    // price per day as well.
    if (row.trimDays && stay > *row.trimDays) {
      const int64_t days = stay - *row.trimDays;
      const std::optional<Money> product =
          multiplied(*row.perDay, days, "the price of the days beyond the trim point");
      if (!product) return;
      const Money amount = *product;
      PriceComponent& component = add(PriceComponentKind::kExcessDays, row.hrg, amount);
      if (!explained()) return;
      component.inputs = {{"Stay", Number(stay)},
                          {"TrimDays", Number(*row.trimDays)},
                          {"Days", Number(days)},
                          {"PerDay", plain(*row.perDay)}};
      std::string& text = component.arithmetic;
      AppendCounted(text, days, "day", "days");
      text += " beyond the trim point of ";
      AppendNumber(text, *row.trimDays);
      text += " × ";
      grouped(text, *row.perDay);
      text += " = ";
      grouped(text, amount);
    }
  }

  // Every other mode: each episode is units of its HRG.
  void priceUnits(const ModePricing& mode) {
    // `hrg` is a view into the record's episodes, so the record must not change while the units
    // are being priced.
    struct Units {
      std::string_view hrg;
      int64_t count;
    };
    std::vector<Units> units;
    if (record_.episodes.empty()) problem(NoPriceReason::kNoHrg, "the record has no episodes");
    // A faulty episode is reported and skipped, and the loop goes on, so the caller sees the
    // problems of all episodes at once. Any of them stops the pricing below.
    for (size_t i = 0; i < record_.episodes.size(); ++i) {
      const GroupedEpisode& episode = record_.episodes[i];
      if (episode.hrg.empty()) {
        problem(NoPriceReason::kNoHrg, Episode(i) + " has no HRG");
        continue;
      }
      if (IsErrorHrg(episode.hrg) || !episode.success) {
        problem(NoPriceReason::kErrorGroup,
                IsErrorHrg(episode.hrg)
                    ? Episode(i) + " grouped to the error HRG " + episode.hrg
                    : Episode(i) + " did not group successfully (HRG " + episode.hrg + ")");
        continue;
      }
      // An episode counts as one unit, except in mode ACC, where it counts as its number of
      // critical care days. There a missing, unreadable or zero count is a problem, not a free
      // episode.
      int64_t count = 1;
      if (mode.mode == "ACC") {
        const std::optional<int64_t> days =
            episode.criticalCareDays ? Count(*episode.criticalCareDays) : std::nullopt;
        if (!days || *days == 0) {
          problem(NoPriceReason::kNoStay, Episode(i) + " has no number of critical care days (" +
                                              std::string(items::kCalcCcDays.text()) + " \"" +
                                              episode.criticalCareDays.value_or("") + "\")");
          continue;
        }
        count = *days;
      }
      // Episodes of the same HRG are merged into one component, in the order the HRGs first
      // appear. Three ACC episodes of 3, 2 and 4 days, the first and last with the same HRG, give
      // 7 units of that HRG and 2 of the other.
      const auto known = std::find_if(units.begin(), units.end(),
                                      [&](const Units& u) { return u.hrg == episode.hrg; });
      if (known != units.end()) {
        known->count += count;
      } else {
        units.push_back({episode.hrg, count});
      }
    }
    chooseSetting();
    chooseDate();
    if (!result_.problems.empty()) return;
    for (const Units& unit : units) {
      const PriceRow* row = priceRow(unit.hrg);
      // priceRow() has reported the missing row; going on lets the remaining HRGs report theirs.
      if (row == nullptr) continue;
      const std::optional<Money> product =
          multiplied(row->base, unit.count, "the price of " + std::string(unit.hrg));
      if (!product) continue;
      const Money amount = *product;
      PriceComponent& component = add(PriceComponentKind::kBase, unit.hrg, amount);
      if (!explained()) continue;
      component.inputs = {{"Setting", row->setting},
                          {"Units", Number(unit.count)},
                          {"UnitPrice", plain(row->base)}};
      std::string& text = component.arithmetic;
      text += unit.hrg;
      text += " (";
      text += row->setting;
      text += "): ";
      AppendCounted(text, unit.count, mode.one, mode.many);
      text += " × ";
      grouped(text, row->base);
      text += " = ";
      grouped(text, amount);
    }
    // Unbundled components follow all the base ones and are not merged: the same unbundled HRG in
    // two episodes gives two components.
    for (const GroupedEpisode& episode : record_.episodes) priceUnbundled(episode.unbundled);
  }

  // "VC41Z*14": fourteen units of VC41Z; "RD20A": one.
  void priceUnbundled(const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
      // Without a star, `star` is npos, substr takes the whole entry and the count stays 1.
      // "VC41Z*" and "VC41Z*0" are both reported, since an empty text is no count and zero units
      // are refused.
      const size_t star = entry.find('*');
      const std::string_view hrg = std::string_view(entry).substr(0, star);
      std::optional<int64_t> units = 1;
      if (star != std::string::npos) units = Count(std::string_view(entry).substr(star + 1));
      if (!units || *units == 0) {
        problem(NoPriceReason::kUnreadable,
                "the unbundled HRG \"" + entry + "\" has no whole number of units");
        continue;
      }
      if (IsErrorHrg(hrg)) {
        problem(NoPriceReason::kErrorGroup,
                "an unbundled HRG is the error HRG " + std::string(hrg));
        continue;
      }
      const TariffLookup<UnbundledPrice> lookup = tariffs_.unbundled(hrg, *date_);
      if (lookup.row == nullptr) {
        // `known` separates an HRG that has prices, though none on this date, from one the set
        // does not price, so the message points to the right cause.
        if (lookup.known) {
          problem(NoPriceReason::kNoRowOnDate,
                  "no price of the unbundled " + std::string(hrg) + " is valid on " + date_->iso());
        } else {
          problem(NoPriceReason::kUnpricedHrg,
                  "the set has no price for the unbundled " + std::string(hrg));
        }
        continue;
      }
      const Money price = lookup.row->unitPrice;
      const std::optional<Money> product =
          multiplied(price, *units, "the price of the unbundled " + std::string(hrg));
      if (!product) continue;
      const Money amount = *product;
      PriceComponent& component = add(PriceComponentKind::kUnbundled, hrg, amount);
      if (!explained()) continue;
      component.inputs = {{"Units", Number(*units)}, {"UnitPrice", plain(price)}};
      std::string& text = component.arithmetic;
      text += "unbundled ";
      text += hrg;
      text += ": ";
      AppendCounted(text, *units, "unit", "units");
      text += " × ";
      grouped(text, price);
      text += " = ";
      grouped(text, amount);
    }
  }

  const PriceRow* priceRow(std::string_view hrg) {
    // Reads the setting and date already chosen, so chooseSetting() and chooseDate() must both
    // have succeeded. A null return has been reported here, and callers add no problem of their
    // own.
    const TariffLookup<PriceRow> lookup = tariffs_.price(hrg, result_.setting, *date_);
    if (lookup.row == nullptr) {
      const std::string what = std::string(hrg) + " (" + result_.setting + ")";
      if (lookup.known) {
        problem(NoPriceReason::kNoRowOnDate,
                "no price of " + what + " is valid on " + date_->iso());
      } else {
        problem(NoPriceReason::kUnpricedHrg, "the set has no price for " + what);
      }
    }
    return lookup.row;
  }

  void chooseSetting() {
    // The first rule whose conditions all hold decides, so the order of the rules matters. A rule
    // without conditions holds for any record and ends the search, and an item the record lacks
    // fails its condition.
    const std::vector<const SettingRule*>& rules = tariffs_.rulesOf(record_.mode);
    for (const SettingRule* rule : rules) {
      bool holds = true;
      for (const SettingCondition& condition : rule->conditions) {
        const std::string* value = ruleItem(condition.item);
        holds = value != nullptr && condition.matches(*value);
        if (!holds) break;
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
    // No rule held: the message lists each item the rules name once, with the record's value or
    // "(none)", so the reader can see why.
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

  // An item the setting rules read, looked up in the record once: the rules
  // of a mode mostly name the same few items.
  const std::string* ruleItem(std::string_view name) {
    // A null is remembered as well, so an item the record lacks is not searched for again. Once
    // the eight slots are full, further names are looked up on each call, which costs time but
    // gives the same answer. The names kept are views into the tariff set's rules.
    for (size_t i = 0; i < ruleItemsKnown_; ++i) {
      if (ruleItems_[i].first == name) return ruleItems_[i].second;
    }
    const std::string* value = record_.item(name);
    if (ruleItemsKnown_ < ruleItems_.size()) ruleItems_[ruleItemsKnown_++] = {name, value};
    return value;
  }

  void chooseDate() {
    // The caller's date comes first, then the named item, then the start of the set's single
    // period. A source that is present but unreadable is reported and does not fall through to the
    // next, so a bad date cannot quietly be priced as another.
    if (!activityDate_.empty()) {
      date_ = TariffDate::parseRecord(activityDate_);
      if (!date_) {
        problem(NoPriceReason::kNoDate,
                "the activity date \"" + std::string(activityDate_) + "\" is not a date");
        return;
      }
    } else if (!options_.dateItem.empty()) {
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
      // The result then shows the first day of the period as its date, not a date taken from the
      // record.
      date_ = tariffs_.singlePeriod()->from;
    } else {
      problem(NoPriceReason::kNoDate,
              "the set's prices are valid for several periods, and no item was named to read "
              "the record's activity date from");
      return;
    }
    // Reached only with a valid date, so `result_.date` is filled exactly when `date_` is set.
    result_.date = date_->iso();
  }

  // What the factor of the record's provider adds to the components.
  void applyFactor(const ProviderFactor& row) {
    // The component holds the difference the factor makes, not the factored price, so that the
    // components still add up to the total. A subtotal of 1,700.00 with factor 1.1 becomes
    // 1,870.00 and adds 170.00; with factor 0.95 it becomes 1,615.00 and adds -85.00.
    const std::optional<Money> beforeFactor = sum(used_);
    if (!beforeFactor) return tooLarge("the price before the provider factor");
    const Money subtotal = *beforeFactor;
    const Money factored = row.factor.apply(subtotal, tariffs_.manifest().rounding);
    // apply() gives back a plain amount instead of an optional one, so the limit has to be tested
    // here, before the difference is taken.
    if (!factored.withinLimit()) return tooLarge("the price times the provider factor");
    const Money amount = factored - subtotal;
    const std::string& provider = result_.provider;
    PriceComponent& component = add(PriceComponentKind::kProviderFactor, "", amount);
    if (!explained()) return;
    component.inputs = {{"Provider", provider},
                        {"Factor", row.factor.text()},
                        {"Subtotal", plain(subtotal)},
                        {"Rounding", std::string(RoundingRuleName(tariffs_.manifest().rounding))}};
    std::string& text = component.arithmetic;
    // The text tells apart a record without a provider, a provider with its own factor, and a
    // named provider that falls back on the factor of every provider.
    if (provider.empty()) {
      text += "no provider, the factor of every provider";
    } else {
      text += "provider ";
      text += provider;
      if (row.provider == kAnyProvider) text += ", the factor of every provider";
    }
    text += ": ";
    grouped(text, subtotal);
    text += " × ";
    text += row.factor.text();
    text += " = ";
    grouped(text, factored);
    // The plus marks an addition, and also appears when rounding leaves a difference of zero.
    text += amount.minor() < 0 ? ", " : ", +";
    grouped(text, amount);
  }

  const ProviderFactor* factorRow() {
    const std::string* provider = record_.item(kProviderItem);
    // The provider goes into the result before the lookup, because the lookup, the messages and
    // applyFactor() all read it from there. A record without one is looked up with an empty name.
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
    // Cleared only after the messages are built from it. A result whose factor was not found
    // therefore names no provider.
    result_.provider.clear();
    return nullptr;
  }

  // The references and the date view belong to the caller and need to live only until run()
  // returns.
  const TariffSet& tariffs_;
  const PricingOptions& options_;
  const GroupedRecord& record_;
  const std::string_view activityDate_;  // the caller's; empty: none
  const int decimals_;
  PriceResult& result_;
  // Components from this index on are leftovers of a former record until run() erases them.
  size_t used_ = 0;  // components of this record in result_.components
  std::array<std::pair<std::string_view, const std::string*>, 8> ruleItems_;
  size_t ruleItemsKnown_ = 0;  // of ruleItems_
  // Empty until chooseDate() succeeds; code that looks up rows dereferences it without a test.
  std::optional<TariffDate> date_;
};

}  // namespace

std::vector<std::string> PricedItems(const TariffSet& tariffs, const PricingOptions& options) {
  std::vector<std::string> wanted = tariffs.ruleItems();
  // The provider is asked for whether or not the set has factors. An empty name means that no date
  // item was configured, and a name the rules already list is not added twice.
  for (std::string_view name : {kProviderItem, std::string_view(options.dateItem)}) {
    if (!name.empty() && std::find(wanted.begin(), wanted.end(), name) == wanted.end()) {
      wanted.emplace_back(name);
    }
  }
  return wanted;
}

// The reader's items come from the member `options_`, as the parameter has been moved from by
// then. This depends on `options_` being declared before `reader_` in the class.
Pricer::Pricer(const TariffSet& tariffs, PricingOptions options)
    : tariffs_(tariffs), options_(std::move(options)), reader_(PricedItems(tariffs, options_)) {}

PriceResult Pricer::price(std::string_view request, std::string_view response,
                          std::string_view activityDate) {
  PriceResult result;
  price(request, response, result, activityDate);
  return result;
}

void Pricer::price(std::string_view request, std::string_view response, PriceResult& result,
                   std::string_view activityDate) {
  // Reads into the pricer's own record, which is why this overload is not const and calls must not
  // overlap. The overloads that take a GroupedRecord leave that member alone.
  reader_.read(request, response, record_);
  price(record_, result, activityDate);
}

PriceResult Pricer::price(const GroupedRecord& record, std::string_view activityDate) const {
  PriceResult result;
  price(record, result, activityDate);
  return result;
}

void Pricer::price(const GroupedRecord& record, PriceResult& result,
                   std::string_view activityDate) const {
  // A new worker for each record keeps the chosen date, the remembered items and the component
  // count from carrying over to the next; what survives is the storage in `result`.
  RecordPricing(tariffs_, options_, record, activityDate, result).run();
}

}  // namespace talvik::host
