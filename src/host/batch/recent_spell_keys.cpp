#include "host/batch/recent_spell_keys.h"

#include <functional>
#include <utility>

namespace talvik::host {

namespace {

constexpr size_t kFirstSlots = 1024;

uint64_t KeyHash(std::string_view key) {
  const uint64_t hash = std::hash<std::string_view>()(key);
  return hash == 0 ? 1 : hash;  // 0 marks an empty slot
}

}  // namespace

size_t RecentSpellKeys::Generation::slotOf(uint64_t hash) const {
  // The mask needs a power-of-two size (1024 gives 1023), and the probe below needs an empty slot
  // to end at.
  const size_t mask = slots_.size() - 1;
  // The top bits mixed in: a weak hash of short keys varies little below.
  size_t at = static_cast<size_t>((hash ^ (hash >> 32)) * 0x9E3779B97F4A7C15ULL) & mask;
  while (slots_[at].hash != 0 && slots_[at].hash != hash) at = (at + 1) & mask;
  return at;
}

uint64_t RecentSpellKeys::Generation::find(uint64_t hash) const {
  if (slots_.empty()) return 0;
  const Slot& slot = slots_[slotOf(hash)];
  return slot.hash == hash ? slot.line : 0;
}

void RecentSpellKeys::Generation::put(uint64_t hash, uint64_t line) {
  // With 512 keys in 1024 slots, 2 * 513 exceeds 1024, so the table doubles first.
  if (2 * (count_ + 1) > slots_.size()) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? kFirstSlots : 2 * old.size(), Slot());
    for (const Slot& slot : old) {
      if (slot.hash != 0) slots_[slotOf(slot.hash)] = slot;
    }
  }
  Slot& slot = slots_[slotOf(hash)];
  if (slot.hash == 0) ++count_;
  slot = Slot{hash, line};
}

uint64_t RecentSpellKeys::begin(std::string_view key, uint64_t line) {
  const uint64_t hash = KeyHash(key);
  uint64_t earlier = current_.find(hash);
  if (earlier == 0) earlier = previous_.find(hash);
  if (current_.size() == kRemembered && current_.find(hash) == 0) {
    // Moving leaves the old count behind in current_; the fresh Generation resets it.
    previous_ = std::move(current_);
    current_ = Generation();
  }
  current_.put(hash, line);
  return earlier;
}

}  // namespace talvik::host
