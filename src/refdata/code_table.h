// CodeTable: a read-mostly table keyed by code (a diagnosis, a procedure, a
// specialty...), for the code lists the rules and validation look codes up in.
// Entries lie in one array in the order they were first inserted; lookups
// probe a flat open-addressing array of packed keys. A code of up to seven
// bytes is its own key (its bytes and its length in one machine word), so a
// lookup compares one word and never the text; a longer code is keyed by its
// hash and then compared as text.
#ifndef TALVIK_REFDATA_CODE_TABLE_H_
#define TALVIK_REFDATA_CODE_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/text_hash.h"

namespace talvik {

// The word a code is probed by.
inline uint64_t PackedCode(std::string_view code) {
  const size_t n = code.size();
  if (n >= 8) return TextHash()(code) & 0x00FFFFFFFFFFFFFFULL;
  uint64_t word = 0;
  std::memcpy(&word, code.data(), n);  // little-endian or not, equal codes pack alike
  return word | uint64_t{n + 1} << 56;
}

// Entry is the stored element: the code itself (a set) or a pair of the code
// and its value (a map); KeyOf gives the code of an entry.
template <typename Entry, typename KeyOf>
class CodeTable {
 public:
  using value_type = Entry;
  using const_iterator = typename std::vector<Entry>::const_iterator;
  using iterator = const_iterator;

  CodeTable() = default;
  CodeTable(std::initializer_list<Entry> entries) {
    for (const Entry& entry : entries) Insert(Entry(entry), false);
  }

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  const_iterator find(std::string_view code) const {
    const size_t entry = Lookup(code, PackedCode(code));
    return entry == kNone ? end() : entries_.begin() + static_cast<std::ptrdiff_t>(entry);
  }
  size_t count(std::string_view code) const { return find(code) == end() ? 0 : 1; }

  // Adds an entry whose code is absent; with `replace`, an entry of the same
  // code is replaced instead. Entries may move while the table is being filled.
  void Insert(Entry&& entry, bool replace) {
    const std::string_view code = KeyOf()(entry);
    const uint64_t key = PackedCode(code);
    const size_t found = Lookup(code, key);
    if (found != kNone) {
      if (replace) entries_[found] = std::move(entry);
      return;
    }
    entries_.push_back(std::move(entry));
    if (entries_.size() * 4 > slots_.size() * 3) {
      Rehash(slots_.empty() ? 8 : slots_.size() * 2);
    } else {
      Place(key, entries_.size() - 1);
    }
  }

  friend bool operator==(const CodeTable& a, const CodeTable& b) {
    if (a.size() != b.size()) return false;
    for (const Entry& entry : a) {
      auto other = b.find(KeyOf()(entry));
      if (other == b.end() || !(*other == entry)) return false;
    }
    return true;
  }

 private:
  static constexpr size_t kNone = SIZE_MAX;
  static constexpr uint32_t kEmpty = UINT32_MAX;
  struct Slot {
    uint64_t key;
    uint32_t entry;
  };

  static size_t Start(uint64_t key, size_t mask) {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
  }

  size_t Lookup(std::string_view code, uint64_t key) const {
    if (slots_.empty()) return kNone;
    const size_t mask = slots_.size() - 1;
    const bool packedWhole = key >> 56 != 0;
    for (size_t slot = Start(key, mask);; slot = (slot + 1) & mask) {
      const Slot& held = slots_[slot];
      if (held.entry == kEmpty) return kNone;
      if (held.key == key && (packedWhole || KeyOf()(entries_[held.entry]) == code)) {
        return held.entry;
      }
    }
  }

  void Place(uint64_t key, size_t entry) {
    const size_t mask = slots_.size() - 1;
    size_t slot = Start(key, mask);
    while (slots_[slot].entry != kEmpty) slot = (slot + 1) & mask;
    slots_[slot] = {key, static_cast<uint32_t>(entry)};
  }

  void Rehash(size_t slots) {
    slots_.assign(slots, Slot{0, kEmpty});
    for (size_t entry = 0; entry < entries_.size(); ++entry) {
      Place(PackedCode(KeyOf()(entries_[entry])), entry);
    }
  }

  std::vector<Entry> entries_;
  std::vector<Slot> slots_;  // a power of two in size, at most three quarters full
};

struct CodeOfSetEntry {
  std::string_view operator()(const std::string& code) const { return code; }
};
struct CodeOfMapEntry {
  template <typename Pair>
  std::string_view operator()(const Pair& entry) const {
    return entry.first;
  }
};

// A set of codes.
class CodeSet : public CodeTable<std::string, CodeOfSetEntry> {
 public:
  using CodeTable::CodeTable;
  void insert(std::string code) { Insert(std::move(code), false); }
};

// Code to its value; `first` is the code, `second` the value.
template <typename Value>
class CodeMap : public CodeTable<std::pair<std::string, Value>, CodeOfMapEntry> {
  using Table = CodeTable<std::pair<std::string, Value>, CodeOfMapEntry>;

 public:
  using Table::Table;
  const Value& at(std::string_view code) const {
    auto found = this->find(code);
    if (found == this->end()) throw std::out_of_range("no such code");
    return found->second;
  }
  void insert_or_assign(std::string code, Value value) {
    this->Insert({std::move(code), std::move(value)}, true);
  }
};

}  // namespace talvik

#endif  // TALVIK_REFDATA_CODE_TABLE_H_
