// The files of a tariff set and their columns, as docs/tariffs.md describes
// them. A file may give its columns in any order, but every one of them and no
// other; the reader hands each row over in the order below.
#ifndef TALVIK_HOST_PRICING_TARIFF_LAYOUT_H_
#define TALVIK_HOST_PRICING_TARIFF_LAYOUT_H_

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace talvik::host {

struct TariffFileLayout {
  std::string_view fileName;
  std::span<const std::string_view> columns;
};

inline constexpr std::string_view kManifestFileName = "manifest.csv";

inline constexpr std::array<std::string_view, 3> kManifestColumns{"Key", "Value", "Checksum"};
struct ManifestColumn {
  enum : size_t { kKey, kValue, kChecksum };
};

inline constexpr std::array<std::string_view, 9> kPriceColumns{
    "HRG",      "Setting", "ValidFrom",     "ValidTo",       "Base",
    "TrimDays", "PerDay",  "ShortStayDays", "ShortStayPrice"};
struct PriceColumn {
  enum : size_t {
    kHrg,
    kSetting,
    kValidFrom,
    kValidTo,
    kBase,
    kTrimDays,
    kPerDay,
    kShortStayDays,
    kShortStayPrice
  };
};

inline constexpr std::array<std::string_view, 4> kUnbundledColumns{"HRG", "ValidFrom", "ValidTo",
                                                                   "UnitPrice"};
struct UnbundledColumn {
  enum : size_t { kHrg, kValidFrom, kValidTo, kUnitPrice };
};

inline constexpr std::array<std::string_view, 4> kFactorColumns{"Provider", "ValidFrom", "ValidTo",
                                                                "Factor"};
struct FactorColumn {
  enum : size_t { kProvider, kValidFrom, kValidTo, kFactor };
};

inline constexpr std::array<std::string_view, 4> kSettingColumns{"Mode", "Setting", "Item",
                                                                 "Values"};
struct SettingColumn {
  enum : size_t { kMode, kSetting, kItem, kValues };
};

inline constexpr TariffFileLayout kManifestLayout{kManifestFileName, kManifestColumns};

// The files the manifest lists, in the order they are read.
inline constexpr std::array<TariffFileLayout, 4> kTariffFiles{{
    {"settings.csv", kSettingColumns},
    {"prices.csv", kPriceColumns},
    {"unbundled.csv", kUnbundledColumns},
    {"factors.csv", kFactorColumns},
}};
enum TariffFileIndex : size_t { kSettingsFile, kPricesFile, kUnbundledFile, kFactorsFile };

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_TARIFF_LAYOUT_H_
