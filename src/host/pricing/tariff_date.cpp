/*
 * Parses dates written with or without hyphens into one number, year first, and writes them back
 * with hyphens. Both forms go through fromParts, which lets only valid dates through.
 */
#include "host/pricing/tariff_date.h"

#include "modes/dates.h"

namespace talvik::host {
namespace {

// Refuses signs and blanks too. The callers pass at most four characters, so the value cannot
// overflow.
std::optional<int> Number(std::string_view digits) {
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<TariffDate> TariffDate::fromParts(std::string_view year, std::string_view month,
                                                std::string_view day) {
  const std::optional<int> y = Number(year);
  const std::optional<int> m = Number(month);
  const std::optional<int> d = Number(day);
  if (!y || !m || !d || !IsValidDate(*y, *m, *d)) return std::nullopt;
  // 2021, 4 and 1 make 20210401; with the year leading, comparing the numbers compares the dates.
  return TariffDate(*y * 10000 + *m * 100 + *d);
}

std::optional<TariffDate> TariffDate::parseIso(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  return fromParts(text.substr(0, 4), text.substr(5, 2), text.substr(8, 2));
}

std::optional<TariffDate> TariffDate::parseRecord(std::string_view text) {
  if (text.size() == 8) return fromParts(text.substr(0, 4), text.substr(4, 2), text.substr(6, 2));
  return parseIso(text);
}

std::string TariffDate::iso() const {
  // Every date is valid, so its year has four digits.
  std::string text = "0000-00-00";
  int digits = yyyymmdd_;
  // Fills the digits from the last backwards, passing over the hyphens at 4 and 7.
  for (size_t at : {9, 8, 6, 5, 3, 2, 1, 0}) {
    text[at] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  return text;
}

std::string DateRange::text() const {
  return to ? from.iso() + " to " + to->iso() : from.iso() + " on";
}

}  // namespace talvik::host
