// TariffSet: a checked tariff set, indexed once for pricing: the prices of
// each HRG, the unbundled prices and the factors in hash maps, the setting
// rules per mode. Pricing a record reads no file and builds no index. Sets
// with a fault are never loaded: `load` returns none and says why.
#ifndef TALVIK_HOST_PRICING_TARIFF_SET_H_
#define TALVIK_HOST_PRICING_TARIFF_SET_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/pricing/tariff_date.h"
#include "host/pricing/tariff_fault.h"
#include "host/pricing/tariff_rows.h"

namespace talvik::host {

// The row valid on a day, or why there is none: `known` tells whether the
// key (an HRG in a setting, a provider) has rows at all.
template <class Row>
struct TariffLookup {
  const Row* row = nullptr;
  bool known = false;
};

class TariffSet {
 public:
  // The set in `folder`; none when it has any fault, every one of them then in
  // `faults`.
  static std::unique_ptr<TariffSet> load(const std::string& folder,
                                         std::vector<TariffFault>& faults);
  explicit TariffSet(TariffContents contents);
  // The indexes point into the rows.
  TariffSet(const TariffSet&) = delete;
  TariffSet& operator=(const TariffSet&) = delete;

  const TariffManifest& manifest() const { return contents_.manifest; }
  const TariffContents& contents() const { return contents_; }

  TariffLookup<PriceRow> price(std::string_view hrg, std::string_view setting,
                               TariffDate day) const;
  TariffLookup<UnbundledPrice> unbundled(std::string_view hrg, TariffDate day) const;
  // The provider's own factor, else that of every provider ("*").
  TariffLookup<ProviderFactor> factor(std::string_view provider, TariffDate day) const;
  // False for a set with no factors: its prices are paid as they stand.
  bool hasFactors() const { return !contents_.factors.empty(); }

  // The rules of a mode in the order they are tried; empty for a mode the set
  // does not price.
  const std::vector<const SettingRule*>& rulesOf(std::string_view mode) const;
  // The items the setting rules read, each once.
  const std::vector<std::string>& ruleItems() const { return ruleItems_; }

  // The one period every price and unbundled price is valid for, when they
  // share one: a record needs no activity date then.
  const std::optional<DateRange>& singlePeriod() const { return singlePeriod_; }

  // Every row that prices `hrg`, in file order: its core prices and its
  // unbundled prices.
  std::vector<const PriceRow*> pricesOf(std::string_view hrg) const;
  std::vector<const UnbundledPrice*> unbundledOf(std::string_view hrg) const;

 private:
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  template <class Row>
  using Index = std::unordered_map<std::string, std::vector<const Row*>, TextHash, std::equal_to<>>;

  TariffContents contents_;
  Index<PriceRow> prices_;
  Index<UnbundledPrice> unbundled_;
  Index<ProviderFactor> factors_;
  // By mode, in the order the modes first appear: a handful, looked up once a
  // record, which a comparison of a few short names does faster than a hash.
  std::vector<std::pair<std::string, std::vector<const SettingRule*>>> rules_;
  std::vector<std::string> ruleItems_;
  std::optional<DateRange> singlePeriod_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_TARIFF_SET_H_
