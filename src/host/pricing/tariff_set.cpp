/*
 * Keeps the rows of one tariff folder and answers lookups from indexes built once in the
 * constructor. The indexes hold pointers into `contents_`, so its rows must not move or change
 * afterwards. A dated lookup goes from the key to its rows and then through `Find`, which takes
 * the first row that matches and is valid on the day.
 */
#include "host/pricing/tariff_set.h"

#include <algorithm>

#include "host/pricing/tariff_reader.h"

namespace talvik::host {
namespace {

template <class Row, class Matches>
TariffLookup<Row> Find(const std::vector<const Row*>* rows, TariffDate day, Matches matches) {
  TariffLookup<Row> lookup;
  if (rows == nullptr) return lookup;
  for (const Row* row : *rows) {
    if (!matches(*row)) continue;
    // Set before the date is checked: a key whose rows all miss the day gives `known` true with a
    // null `row`, while a key without matching rows leaves both unset.
    lookup.known = true;
    if (row->valid.contains(day)) {
      lookup.row = row;
      break;
    }
  }
  return lookup;
}

template <class Map>
auto* RowsOf(const Map& map, std::string_view key) {
  const auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

}  // namespace

std::unique_ptr<TariffSet> TariffSet::load(const std::string& folder,
                                           std::vector<TariffFault>& faults) {
  // `faults` may already hold entries from the caller, so only growth during this read counts as
  // failure.
  const size_t before = faults.size();
  TariffContents contents = ReadTariffFolder(folder, faults);
  if (faults.size() != before) return nullptr;
  return std::make_unique<TariffSet>(std::move(contents));
}

TariffSet::TariffSet(TariffContents contents) : contents_(std::move(contents)) {
  for (const PriceRow& row : contents_.prices) prices_[row.hrg].push_back(&row);
  for (const UnbundledPrice& row : contents_.unbundled) unbundled_[row.hrg].push_back(&row);
  for (const ProviderFactor& row : contents_.factors) factors_[row.provider].push_back(&row);
  for (const SettingRule& rule : contents_.settings) {
    auto mode = std::find_if(rules_.begin(), rules_.end(),
                             [&](const auto& entry) { return entry.first == rule.mode; });
    // `insert` returns an iterator to the new entry, which stays usable even if the vector had to
    // reallocate.
    if (mode == rules_.end()) mode = rules_.insert(rules_.end(), {rule.mode, {}});
    mode->second.push_back(&rule);
    for (const SettingCondition& condition : rule.conditions) {
      if (std::find(ruleItems_.begin(), ruleItems_.end(), condition.item) == ruleItems_.end()) {
        ruleItems_.push_back(condition.item);
      }
    }
  }
  std::optional<DateRange> period;
  bool several = false;
  // Compares each period with the first one seen: periods A, A, B set `several` and leave
  // `singlePeriod_` empty, as does a set without such rows. Factor periods play no part.
  auto note = [&](const DateRange& valid) {
    if (!period) {
      period = valid;
    } else if (!(*period == valid)) {
      several = true;
    }
  };
  for (const PriceRow& row : contents_.prices) note(row.valid);
  for (const UnbundledPrice& row : contents_.unbundled) note(row.valid);
  if (!several) singlePeriod_ = period;
}

TariffLookup<PriceRow> TariffSet::price(std::string_view hrg, std::string_view setting,
                                        TariffDate day) const {
  // The setting is part of the match, so an HRG priced only in other settings comes back with
  // `known` false.
  return Find(RowsOf(prices_, hrg), day,
              [setting](const PriceRow& row) { return row.setting == setting; });
}

TariffLookup<UnbundledPrice> TariffSet::unbundled(std::string_view hrg, TariffDate day) const {
  return Find(RowsOf(unbundled_, hrg), day, [](const UnbundledPrice&) { return true; });
}

TariffLookup<ProviderFactor> TariffSet::factor(std::string_view provider, TariffDate day) const {
  auto any = [](const ProviderFactor&) { return true; };
  const TariffLookup<ProviderFactor> own = provider.empty()
                                               ? TariffLookup<ProviderFactor>{}
                                               : Find(RowsOf(factors_, provider), day, any);
  // Tests `known`, not `row`: a provider with rows of its own, none valid on the day, gets no
  // factor rather than the one under `kAnyProvider`.
  if (own.known) return own;
  return Find(RowsOf(factors_, kAnyProvider), day, any);
}

const std::vector<const SettingRule*>& TariffSet::rulesOf(std::string_view mode) const {
  // Static, so that the returned reference outlives the call.
  static const std::vector<const SettingRule*> kNone;
  for (const auto& [known, rules] : rules_) {
    if (known == mode) return rules;
  }
  return kNone;
}

std::vector<const PriceRow*> TariffSet::pricesOf(std::string_view hrg) const {
  const auto* rows = RowsOf(prices_, hrg);
  // Copies the pointers only; the rows still belong to this set and must not be used after it is
  // gone.
  return rows == nullptr ? std::vector<const PriceRow*>{} : *rows;
}

std::vector<const UnbundledPrice*> TariffSet::unbundledOf(std::string_view hrg) const {
  const auto* rows = RowsOf(unbundled_, hrg);
  return rows == nullptr ? std::vector<const UnbundledPrice*>{} : *rows;
}

}  // namespace talvik::host
