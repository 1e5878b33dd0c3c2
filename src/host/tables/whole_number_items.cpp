/*
 * Returns a view of a fixed list of item names, taken from the model's own constants.
 */
#include "host/tables/whole_number_items.h"

#include <array>

#include "model/item_names.h"

namespace talvik::host {

std::span<const std::string_view> WholeNumberItems() {
  using namespace items;
  // Static, because the returned span only points at the array. A size larger than the list would
  // leave empty names at the end.
  static constexpr std::array<std::string_view, 6> kItems = {kEpiCount.text(),
                                                             kEpiDur.text(),
                                                             kCriticalcaredays.text(),
                                                             kCalcCcDays.text(),
                                                             kSpellReportingEpiDur.text(),
                                                             kReportingEpiDur.text()};
  return kItems;
}

}  // namespace talvik::host
