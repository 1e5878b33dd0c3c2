/*
 * Looks a grouping mode up in a fixed table that gives its pricing unit and the words for one and
 * for many of it.
 */
#include "host/pricing/pricing_unit.h"

#include <array>

namespace talvik::host {
namespace {

constexpr std::array<ModePricing, 7> kModes{{
    {"APC", PricingUnit::kSpell, "spell", "spells"},
    {"ACC", PricingUnit::kDay, "day", "days"},
    {"PCC", PricingUnit::kDay, "day", "days"},
    {"NCC", PricingUnit::kDay, "day", "days"},
    {"NAC", PricingUnit::kAttendance, "attendance", "attendances"},
    {"EM", PricingUnit::kAttendance, "attendance", "attendances"},
    {"NRD", PricingUnit::kSession, "session", "sessions"},
}};

}  // namespace

// The match is exact, case included. The pointer leads into the static table, so callers must not
// free it.
const ModePricing* ModePricingOf(std::string_view mode) {
  for (const ModePricing& pricing : kModes) {
    if (pricing.mode == mode) return &pricing;
  }
  return nullptr;
}

}  // namespace talvik::host
