// TariffDate: a calendar day, as the validity of a tariff row and the activity
// date of a record give it; DateRange: the days from one to another, both
// counted, the end open when a row gives none.
#ifndef TALVIK_HOST_PRICING_TARIFF_DATE_H_
#define TALVIK_HOST_PRICING_TARIFF_DATE_H_

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace talvik::host {

class TariffDate {
 public:
  // "2021-04-01", as tariff files write dates.
  static std::optional<TariffDate> parseIso(std::string_view text);
  // "20210401" as records write dates, or "2021-04-01".
  static std::optional<TariffDate> parseRecord(std::string_view text);

  // "2021-04-01".
  std::string iso() const;
  constexpr auto operator<=>(const TariffDate&) const = default;

 private:
  static std::optional<TariffDate> fromParts(std::string_view year, std::string_view month,
                                             std::string_view day);
  constexpr explicit TariffDate(int yyyymmdd) : yyyymmdd_(yyyymmdd) {}

  int yyyymmdd_ = 0;
};

struct DateRange {
  TariffDate from;
  std::optional<TariffDate> to;  // the last day; none: no end

  bool contains(TariffDate day) const { return from <= day && (!to || day <= *to); }
  bool overlaps(const DateRange& other) const {
    return (!to || other.from <= *to) && (!other.to || from <= *other.to);
  }
  bool operator==(const DateRange&) const = default;
  // "2021-04-01 to 2022-03-31", "2021-04-01 on".
  std::string text() const;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_TARIFF_DATE_H_
