// How each grouping mode is priced: an admitted spell as a whole, with its
// stay; every other record per unit of its episodes (an attendance, a day of
// critical care, a dialysis session).
#ifndef TALVIK_HOST_PRICING_PRICING_UNIT_H_
#define TALVIK_HOST_PRICING_PRICING_UNIT_H_

#include <string_view>

namespace talvik::host {

enum class PricingUnit {
  kSpell,       // APC: the spell's HRG, its stay against the trim point and short stay
  kAttendance,  // NAC, EM: each episode is one attendance
  kDay,         // ACC: the period's days ("Calc_CC_Days"); PCC, NCC: each episode one day
  kSession,     // NRD: each episode is one session
};

struct ModePricing {
  std::string_view mode;  // the grouping method, as a request names it
  PricingUnit unit;
  std::string_view one;   // "day"
  std::string_view many;  // "days"
};

// How `mode` is priced; null for a mode that is not one of the seven.
const ModePricing* ModePricingOf(std::string_view mode);

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_PRICING_UNIT_H_
