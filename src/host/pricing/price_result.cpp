/*
 * Turns the two enumerations into the fixed words that stand for them in output. Both functions
 * return views of string literals, which stay valid for the whole run, so callers may keep them
 * without copying.
 */
#include "host/pricing/price_result.h"

namespace talvik::host {

std::string_view PriceComponentKindName(PriceComponentKind kind) {
  switch (kind) {
    case PriceComponentKind::kBase:
      return "base";
    case PriceComponentKind::kShortStay:
      return "short stay";
    case PriceComponentKind::kExcessDays:
      return "excess days";
    case PriceComponentKind::kUnbundled:
      return "unbundled";
    case PriceComponentKind::kProviderFactor:
      return "provider factor";
  }
  // Reached only by a value that is none of the enumerators. With no default case above, a
  // compiler can warn when a new kind is left without a name.
  return {};
}

std::string_view NoPriceReasonName(NoPriceReason reason) {
  switch (reason) {
    case NoPriceReason::kUnreadable:
      return "unreadable";
    case NoPriceReason::kUnknownMode:
      return "unknown-mode";
    case NoPriceReason::kErrorGroup:
      return "error-group";
    case NoPriceReason::kNoHrg:
      return "no-hrg";
    case NoPriceReason::kNoSetting:
      return "no-setting";
    case NoPriceReason::kNoDate:
      return "no-date";
    case NoPriceReason::kNoStay:
      return "no-stay";
    case NoPriceReason::kUnpricedHrg:
      return "unpriced-hrg";
    case NoPriceReason::kNoRowOnDate:
      return "no-row-on-date";
    case NoPriceReason::kNoFactor:
      return "no-factor";
    case NoPriceReason::kTooLarge:
      return "too-large";
  }
  // An empty view, as for an unmatched component kind.
  return {};
}

}  // namespace talvik::host
