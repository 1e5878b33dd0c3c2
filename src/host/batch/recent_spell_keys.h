// RecentSpellKeys: the keys of the spells begun most recently, each with the
// line its spell began on, so that a key seen again after other spells' rows
// (an extract sorted by date instead of by spell) can be told. Its memory is
// bounded: the keys of the last kRemembered spells at least, and of
// 2 * kRemembered at most, are kept (in two generations of at most 16 MiB
// each); older ones are forgotten. A key is kept as a 64-bit hash, so two keys
// may, very rarely, be taken for one.
#ifndef TALVIK_HOST_BATCH_RECENT_SPELL_KEYS_H_
#define TALVIK_HOST_BATCH_RECENT_SPELL_KEYS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace talvik::host {

class RecentSpellKeys {
 public:
  static constexpr size_t kRemembered = size_t{1} << 19;

  // Notes that a spell with `key` begins on `line` (counting from 1). The line
  // an earlier spell with that key began on, or 0 for a key not seen lately.
  uint64_t begin(std::string_view key, uint64_t line);

 private:
  // An open-addressing table of hashes (0: an empty slot) to lines, kept at
  // most half full, growing to 2 * kRemembered slots.
  class Generation {
   public:
    uint64_t find(uint64_t hash) const;
    void put(uint64_t hash, uint64_t line);
    size_t size() const { return count_; }

   private:
    struct Slot {
      uint64_t hash = 0;
      uint64_t line = 0;
    };
    size_t slotOf(uint64_t hash) const;
    std::vector<Slot> slots_;
    size_t count_ = 0;
  };

  Generation current_;
  Generation previous_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_BATCH_RECENT_SPELL_KEYS_H_
