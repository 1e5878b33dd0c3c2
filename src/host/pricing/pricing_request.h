// What a request must ask the grouper for so that its response can be priced:
// the spell's stay as the classification derives it, "SpellReportingEpiDur"
// (the spell's days net of critical care, rehabilitation and palliative care
// days, a zero-day ordinary admission counted as one), which no response
// carries unless the request names it in "ExtraSpellItems".
#ifndef TALVIK_HOST_PRICING_PRICING_REQUEST_H_
#define TALVIK_HOST_PRICING_PRICING_REQUEST_H_

#include <optional>
#include <string>
#include <string_view>

#include "model/item_names.h"

namespace talvik::host {

inline constexpr std::string_view kStayItem = items::kSpellReportingEpiDur.text();
// The most bytes the stay item adds to a response, its name and a number of
// days: the room a host gives a response beyond its limit when it asks for it.
inline constexpr size_t kMostStayItemBytes = 64;

// `request` asking for the stay item as well: the item is added to its
// "ExtraSpellItems", which is made when it has none. Every other byte of the
// request stays as it was; a text that is no JSON object is returned as it is,
// for the grouper to refuse, and so is one whose first "ExtraSpellItems" is no
// list (the grouper then reads no extra items).
std::string RequestWithPricingItems(std::string_view request);
// The same appended to `out`, reusing its storage: true when the item was
// added, false when `out` got the request as it is (it asks for the stay
// already, or cannot be asked).
bool AppendRequestWithPricingItems(std::string_view request, std::string& out);

// Where the spell of a response holds the stay item: from the comma before
// its name to the end of its value. Without those bytes, the response to a
// request the item was added to is the response the request gets as it
// stands, byte for byte.
struct StayItemPlace {
  size_t offset = 0;
  size_t length = 0;
};

// Where the spell of `response` holds the stay item; none when it does not.
std::optional<StayItemPlace> FindStayItem(std::string_view response);

// The response, `length` bytes at `response`, without its stay item, taken
// out in place and the text NUL-terminated again; returns its new length
// (`length` when it holds no stay item).
size_t RemoveStayItem(char* response, size_t length);

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_PRICING_REQUEST_H_
