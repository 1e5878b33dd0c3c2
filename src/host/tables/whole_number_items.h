// The output items whose values are whole numbers (counts of days and
// episodes). The schema types every item as text, as the grouper writes it;
// hosts that hand results to typed tables (the Python module's frames) read
// these as numbers instead.
#ifndef TALVIK_HOST_TABLES_WHOLE_NUMBER_ITEMS_H_
#define TALVIK_HOST_TABLES_WHOLE_NUMBER_ITEMS_H_

#include <span>
#include <string_view>

namespace talvik::host {

// In no particular order.
std::span<const std::string_view> WholeNumberItems();

}  // namespace talvik::host

#endif  // TALVIK_HOST_TABLES_WHOLE_NUMBER_ITEMS_H_
