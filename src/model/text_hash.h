// TextHash: the hash of the short texts the tables are keyed by (item names,
// codes). A text of up to sixteen bytes is hashed from its length and its first
// and last eight bytes (every byte of a shorter one), read as whole words of
// fixed size: a copy of a variable length into a word stalls the load that
// follows it. A longer text, such as a rule set's name, is hashed whole.
#ifndef TALVIK_MODEL_TEXT_HASH_H_
#define TALVIK_MODEL_TEXT_HASH_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace talvik {

struct TextHash {
  size_t operator()(std::string_view text) const {
    const char* p = text.data();
    const size_t n = text.size();
    if (n > 16) return std::hash<std::string_view>()(text);
    uint64_t head = 0;
    uint64_t tail = 0;
    if (n >= 8) {
      head = Load<uint64_t>(p);
      tail = Load<uint64_t>(p + n - 8);
    } else if (n >= 4) {
      head = Load<uint32_t>(p);
      tail = Load<uint32_t>(p + n - 4);
    } else if (n > 0) {
      head = uint64_t{static_cast<unsigned char>(p[0])} |
             uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
             uint64_t{static_cast<unsigned char>(p[n - 1])} << 16;
    }
    // The high half is folded in before the multiplication as well as after:
    // texts that differ only in their last bytes (a word's high bytes) must not
    // share the low bits a table indexes by.
    uint64_t h = head ^ (tail * 0x9E3779B97F4A7C15ULL) ^ n;
    h ^= h >> 32;
    h *= 0xFF51AFD7ED558CCDULL;
    return static_cast<size_t>(h ^ (h >> 32));
  }
  size_t operator()(const std::string& text) const { return (*this)(std::string_view(text)); }

 private:
  template <typename Word>
  static Word Load(const char* p) {
    Word word;
    std::memcpy(&word, p, sizeof word);
    return word;
  }
};

}  // namespace talvik

#endif  // TALVIK_MODEL_TEXT_HASH_H_
