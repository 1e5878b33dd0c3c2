// The rows of a tariff set as they were read and checked: the manifest, the
// rules that give a record its setting, the prices of core HRGs per setting,
// of unbundled HRGs per unit, and the providers' factors. Each keeps its line,
// for messages that send people back to it.
#ifndef TALVIK_HOST_PRICING_TARIFF_ROWS_H_
#define TALVIK_HOST_PRICING_TARIFF_ROWS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/pricing/factor.h"
#include "host/pricing/money.h"
#include "host/pricing/rounding_rule.h"
#include "host/pricing/tariff_date.h"

namespace talvik::host {

struct ManifestFile {
  std::string name;      // "prices.csv"
  std::string checksum;  // CRC-32 of its bytes, eight lower-case hex digits
  size_t line = 0;
};

struct TariffManifest {
  std::string name;
  std::string currency;  // three capital letters, such as "EUR"
  int decimals = 2;      // digits of the minor unit
  RoundingRule rounding = RoundingRule::kHalfUp;
  std::vector<ManifestFile> files;
};

// One condition of a setting rule: the record's item has one of the values;
// a value that ends in '*' stands for every value that begins with the rest.
struct SettingCondition {
  std::string item;
  std::vector<std::string> values;
  size_t line = 0;

  bool matches(std::string_view value) const;
};

// A record of `mode` is priced in `setting` when every condition holds (a rule
// without conditions always holds); a mode's rules are tried in file order.
struct SettingRule {
  std::string mode;
  std::string setting;
  std::vector<SettingCondition> conditions;
  size_t line = 0;  // of its first row
};

struct PriceRow {
  std::string hrg;
  std::string setting;
  DateRange valid;
  Money base;
  std::optional<int> trimDays;  // with perDay: each day of the stay beyond it is paid
  std::optional<Money> perDay;
  std::optional<int> shortStayDays;     // with shortStayPrice: a stay of at most these
  std::optional<Money> shortStayPrice;  // days is paid this instead of the base
  size_t line = 0;
};

struct UnbundledPrice {
  std::string hrg;
  DateRange valid;
  Money unitPrice;
  size_t line = 0;
};

// The provider "*" stands for every provider without a factor of its own, a
// record that names none among them.
struct ProviderFactor {
  std::string provider;
  DateRange valid;
  Factor factor;
  size_t line = 0;
};

inline constexpr std::string_view kAnyProvider = "*";

struct TariffContents {
  TariffManifest manifest;
  std::vector<SettingRule> settings;
  std::vector<PriceRow> prices;
  std::vector<UnbundledPrice> unbundled;
  std::vector<ProviderFactor> factors;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_TARIFF_ROWS_H_
