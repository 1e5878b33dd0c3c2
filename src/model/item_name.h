// ItemName: the name of a data item known when the program is built, with its
// hash worked out by the compiler, so that looking an item up by one of the
// constants of model/item_names.h never hashes the name again. ItemNameHash is
// the hash the records' item tables use for every name, constant or not;
// HashedItemName carries a name hashed at run time, KeptItemName a name a
// table keeps with its hash.
#ifndef TALVIK_MODEL_ITEM_NAME_H_
#define TALVIK_MODEL_ITEM_NAME_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace talvik {

namespace item_name_detail {

// The `Word` at `p` read little-endian, so that the compiler and the running
// program agree on every machine.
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
// half is folded into the low one before it as well as after: otherwise names
// that differ only in their last bytes (which load into a word's high bytes)
// would share the low bits the tables index by, and crowd into one run of slots.
constexpr uint64_t Mix(uint64_t h) {
  h ^= h >> 32;
  h *= 0xFF51AFD7ED558CCDULL;
  return h ^ (h >> 32);
}

}  // namespace item_name_detail

// Never 0, which the item tables keep for an erased entry. A name of up to
// sixteen bytes is hashed from its length and its first and last eight bytes
// (every byte of a shorter one), read as whole words; a longer one word by word.
constexpr uint32_t ItemNameHash(std::string_view name) {
  using item_name_detail::LoadWord;
  const char* p = name.data();
  const size_t n = name.size();
  uint64_t head = 0;
  uint64_t tail = 0;
  if (n > 16) {
    uint64_t h = n;
    for (size_t i = 0; i + 8 < n; i += 8) h = item_name_detail::Mix(h ^ LoadWord<uint64_t>(p + i));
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
  const auto hash =
      static_cast<uint32_t>(item_name_detail::Mix(head ^ (tail * 0x9E3779B97F4A7C15ULL) ^ n));
  return hash == 0 ? 1 : hash;
}

class ItemName {
 public:
  // Compile-time only: a name made at run time is hashed where it is looked up.
  explicit consteval ItemName(std::string_view text) : text_(text), hash_(ItemNameHash(text)) {}

  constexpr std::string_view text() const { return text_; }
  constexpr uint32_t hash() const { return hash_; }
  constexpr operator std::string_view() const { return text_; }

  friend constexpr bool operator==(const ItemName& a, std::string_view b) { return a.text_ == b; }
  // Spelled out: otherwise two names compare through the view of either one,
  // which C++20's reversed candidates make ambiguous.
  friend constexpr bool operator==(const ItemName& a, const ItemName& b) {
    return a.text_ == b.text_;
  }

 private:
  std::string_view text_;
  uint32_t hash_;
};

// A name known only at run time, hashed once where it is made, for a caller
// that looks the one name up in many records or many times (the request
// reader's member names, the response's output names). It holds a view: the
// text must outlive it.
class HashedItemName {
 public:
  explicit HashedItemName(std::string_view text) : text_(text), hash_(ItemNameHash(text)) {}
  // `hash` is ItemNameHash(text), worked out earlier (see OutputName).
  HashedItemName(std::string_view text, uint32_t hash) : text_(text), hash_(hash) {}
  HashedItemName(ItemName name) : text_(name.text()), hash_(name.hash()) {}

  std::string_view text() const { return text_; }
  uint32_t hash() const { return hash_; }

 private:
  std::string_view text_;
  uint32_t hash_;
};

// A name a table of rules keeps (a validated item, a consistency field), with
// its hash worked out once, when the name is set, for the lookups of every
// request. The view for a lookup is made on each call rather than kept, since
// a view kept into the text would dangle once the name is moved.
class KeptItemName {
 public:
  KeptItemName() : hash_(ItemNameHash("")) {}
  explicit KeptItemName(std::string text) : text_(std::move(text)), hash_(ItemNameHash(text_)) {}

  const std::string& text() const { return text_; }
  HashedItemName name() const { return HashedItemName(text_, hash_); }

 private:
  std::string text_;
  uint32_t hash_;
};

}  // namespace talvik

#endif  // TALVIK_MODEL_ITEM_NAME_H_
