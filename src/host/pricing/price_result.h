// PriceResult: the price of one grouped record, in parts: each component with
// the inputs it was worked out from and its arithmetic in words, and their
// total; or, when no price applies, every reason why, never a silent zero.
#ifndef TALVIK_HOST_PRICING_PRICE_RESULT_H_
#define TALVIK_HOST_PRICING_PRICE_RESULT_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/pricing/money.h"

namespace talvik::host {

enum class PriceComponentKind {
  kBase,            // an HRG's price: a spell's base price, or units times a unit price
  kShortStay,       // the short-stay price paid instead of a spell's base price
  kExcessDays,      // the days of a stay beyond the trim point
  kUnbundled,       // an unbundled HRG's units times its unit price
  kProviderFactor,  // what the provider's factor adds to (or takes from) the rest
};

// "base", "short stay", "excess days", "unbundled", "provider factor".
std::string_view PriceComponentKindName(PriceComponentKind kind);

struct PriceComponent {
  PriceComponentKind kind;
  std::string hrg;  // the HRG priced; empty for the provider factor
  // Named values the amount comes from, in the order the arithmetic reads
  // them: amounts as plain text ("250.00"), counts as whole numbers. The names
  // are the pricer's literals ("Base", "TrimDays", ...).
  std::vector<std::pair<std::string_view, std::string>> inputs;
  std::string arithmetic;  // "12 days beyond the trim point of 5 × 250.00 = 3,000.00"
  Money amount;
};

enum class NoPriceReason {
  kUnreadable,   // the request or response could not be read
  kUnknownMode,  // the grouping method is none the tariff set can price
  kErrorGroup,   // the record, or an episode, grouped to the error HRG
  kNoHrg,        // the record, or an episode, has no HRG
  kNoSetting,    // no setting rule of the mode holds for the record
  kNoDate,       // no activity date: none given, or not a date
  kNoStay,       // the stay (or an episode's days) is missing or not a number
  kUnpricedHrg,  // the set has no price for the HRG in the setting
  kNoRowOnDate,  // the set prices the HRG (or provider), but not on the date
  kNoFactor,     // the provider has no factor, nor does every provider
  kTooLarge,     // an amount beyond what money holds (Money::kLargestMinor)
};

// "unreadable", "unknown-mode", "error-group", ... as machine output writes it.
std::string_view NoPriceReasonName(NoPriceReason reason);

struct PriceProblem {
  NoPriceReason reason;
  std::string message;  // "the set has no price for FF99Z in elective"
};

struct PriceResult {
  std::string mode;
  std::string setting;   // empty when none applies
  std::string date;      // the activity date priced on (YYYY-MM-DD); empty when none
  std::string provider;  // the provider whose factor applied; empty when none did
  std::vector<PriceComponent> components;  // those that could be priced, in order
  std::optional<Money> total;              // the sum of the components, when priced
  std::vector<PriceProblem> problems;      // why there is no total; empty when priced

  bool priced() const { return total.has_value(); }
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_PRICE_RESULT_H_
