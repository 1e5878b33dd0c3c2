// Writing and reading "GateTriggerPos", the 0-based index of the list element a
// trigger lookup is about, without building a string per record.
#ifndef TALVIK_RULES_TRIGGER_POSITION_H_
#define TALVIK_RULES_TRIGGER_POSITION_H_

#include <charconv>
#include <cstddef>
#include <string>

#include "model/item_names.h"
#include "model/leading_integer.h"
#include "model/records.h"

namespace talvik {

// Sets "GateTriggerPos" to `index` as decimal text, reusing the item's buffer.
inline void SetTriggerPosition(EpisodeRecord& record, size_t index) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
  record.item(items::kGateTriggerPos).assign(digits, end);
}

// "GateTriggerPos" read the lenient way (an absent item is created). A request
// may set the item; saturating at 32 bits still leaves every position too large
// or too small for any list a request carries.
inline long long TriggerPosition(EpisodeRecord& record) {
  return LeadingInteger(record.item(items::kGateTriggerPos));
}

}  // namespace talvik

#endif  // TALVIK_RULES_TRIGGER_POSITION_H_
