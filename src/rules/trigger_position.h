// Writing and reading "GateTriggerPos", the 0-based index of the list element a
// trigger lookup is about, without building a string per record.
#ifndef TALVIK_RULES_TRIGGER_POSITION_H_
#define TALVIK_RULES_TRIGGER_POSITION_H_

#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "model/records.h"

namespace talvik {

// Sets "GateTriggerPos" to `index` as decimal text, reusing the item's buffer.
inline void SetTriggerPosition(EpisodeRecord& record, size_t index) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
  record.item("GateTriggerPos").assign(digits, end);
}

// "GateTriggerPos" read leniently: leading blanks and a sign, digits up to the
// first other character, 0 when there are none (an absent item is created).
inline long long TriggerPosition(EpisodeRecord& record) {
  return std::strtoll(record.item("GateTriggerPos").c_str(), nullptr, 10);
}

}  // namespace talvik

#endif  // TALVIK_RULES_TRIGGER_POSITION_H_
