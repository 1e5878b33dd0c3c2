// HashText: the one hash of the texts the program keys tables by (item names,
// codes, list and rule-set names), and TextHash, the same as a hasher for maps.
// ItemNameHash (model/item_name.h) is its low half; the code tables and the
// loader's rule-set cache spread a word with SpreadWord. The function is
// constexpr, so that the compiler hashes the item name constants. It is not
// made to resist texts chosen to collide: the item tables, which hold names a
// request chooses, bound their own probes (see ItemTable).
#ifndef TALVIK_MODEL_TEXT_HASH_H_
#define TALVIK_MODEL_TEXT_HASH_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace talvik {

// A word times 2^64 over the golden ratio: a difference in any bit reaches the
// high bits, which the code tables and the rule-set cache index by, and the
// hash's tail word is spread by it before it meets the head.
constexpr uint64_t SpreadWord(uint64_t word) { return word * 0x9E3779B97F4A7C15ULL; }

namespace text_hash_detail {

// The `Word` at `p` read little-endian, so that the compiler and the running
// program agree on every machine. At run time it is one load of fixed size: a
// copy of a variable length into a word stalls the load that follows it
// (reading the short names' bytes so made grouping APC spells about 4 % faster).
template <typename Word>
constexpr uint64_t LoadWord(const char* p) {
  if (std::is_constant_evaluated() || std::endian::native != std::endian::little) {
    uint64_t word = 0;
    for (size_t i = 0; i < sizeof(Word); ++i) {
      word |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    }
    return word;
  }
  Word word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// A multiplication carries a difference only towards the high bits, so the high
// half is folded into the low one before it as well as after: otherwise texts
// that differ only in their last bytes (which load into a word's high bytes)
// share the low bits the item tables index by. 8,000 names of 8 to 16 bytes
// differing in their last two cost CS_Process 49 ms folded after only, 7 ms
// folded before too; the extra fold costs 0.7 % of process_bench's
// instructions on apc-generated (2,173 M -> 2,189 M), a full finalizer 1.9 %.
constexpr uint64_t Mix(uint64_t h) {
  h ^= h >> 32;
  h *= 0xFF51AFD7ED558CCDULL;
  return h ^ (h >> 32);
}

}  // namespace text_hash_detail

// A text of up to sixteen bytes is hashed from its length and its first and
// last eight bytes (every byte of a shorter one), read as whole words: one
// multiplication and one mix, where a hash of every byte took a step per byte
// (records in hash maps by this hash grouped APC spells 18 % faster than in
// ordered maps). A longer text is mixed word by word before its last word.
constexpr uint64_t HashText(std::string_view text) {
  using text_hash_detail::LoadWord;
  using text_hash_detail::Mix;
  const char* p = text.data();
  const size_t n = text.size();
  uint64_t head = 0;
  uint64_t tail = 0;
  if (n > 16) {
    uint64_t h = n;
    for (size_t i = 0; i + 8 < n; i += 8) h = Mix(h ^ LoadWord<uint64_t>(p + i));
    head = h;
    tail = LoadWord<uint64_t>(p + n - 8);
  } else if (n >= 8) {
    head = LoadWord<uint64_t>(p);
    tail = LoadWord<uint64_t>(p + n - 8);
  } else if (n >= 4) {
    head = LoadWord<uint32_t>(p);
    tail = LoadWord<uint32_t>(p + n - 4);
  } else if (n > 0) {
    head = uint64_t{static_cast<unsigned char>(p[0])} |
           uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
           uint64_t{static_cast<unsigned char>(p[n - 1])} << 16;
  }
  return Mix(head ^ SpreadWord(tail) ^ n);
}

struct TextHash {
  size_t operator()(std::string_view text) const { return static_cast<size_t>(HashText(text)); }
  size_t operator()(const std::string& text) const { return (*this)(std::string_view(text)); }
};

}  // namespace talvik

#endif  // TALVIK_MODEL_TEXT_HASH_H_
