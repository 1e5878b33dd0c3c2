// CodeTable: a read-mostly table keyed by code (a diagnosis, a procedure, a
// specialty...), for the code lists the rules and validation look codes up in
// and the trigger values of the trigger tables.
// Entries lie in one array in the order they were first inserted, each code
// packed into one machine word (PackedCode); lookups probe a flat
// open-addressing array of the codes' keys, with the entry numbers beside it. A
// code of up to seven bytes is compared as one word, never as text, and costs
// no allocation.
#ifndef TALVIK_REFDATA_CODE_TABLE_H_
#define TALVIK_REFDATA_CODE_TABLE_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/text_hash.h"

namespace talvik {

// A code in one word: up to seven bytes are held in the word itself, with their
// length + 1 in its top byte; a longer code is held on the heap and the word is
// its address (whose top byte is 0 on the 64-bit targets we build for).
class PackedCode {
 public:
  PackedCode() : word_(kLengthUnit) {}
  PackedCode(std::string_view text) : word_(pack(text)) {}  // NOLINT: codes convert freely
  PackedCode(const char* text) : PackedCode(std::string_view(text)) {}
  PackedCode(const std::string& text) : PackedCode(std::string_view(text)) {}
  PackedCode(const PackedCode& other) : word_(other.inlined() ? other.word_ : pack(other.view())) {}
  PackedCode(PackedCode&& other) noexcept : word_(std::exchange(other.word_, kLengthUnit)) {}
  PackedCode& operator=(PackedCode other) noexcept {
    std::swap(word_, other.word_);
    return *this;
  }
  ~PackedCode() {
    if (!inlined()) delete[] heap();
  }

  std::string_view view() const {
    if (inlined()) {
      return std::string_view(reinterpret_cast<const char*>(&word_), (word_ >> 56) - 1);
    }
    uint32_t size;
    std::memcpy(&size, heap(), sizeof size);
    return std::string_view(heap() + sizeof size, size);
  }
  operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(view()); }

  // The word a lookup probes by: the code itself, or the hash of a longer one
  // (whose top byte is 0, so it never equals a code held whole). Never 0, which
  // marks a table's empty slot.
  static uint64_t keyOf(std::string_view text) {
    if (heldWhole(text)) return inlineWord(text);
    return (HashText(text) & kAddressBits) | 1;
  }
  // True for a code of up to seven bytes, which the word holds itself.
  static bool heldWhole(std::string_view text) { return text.size() < 8; }
  uint64_t key() const { return inlined() ? word_ : keyOf(view()); }
  // True when this code is `text`, whose Key is `key`.
  bool is(std::string_view text, uint64_t key) const {
    return inlined() ? word_ == key : view() == text;
  }
  // As `is` for a code held whole: its word is its key, which no code held on
  // the heap has, so the words alone decide.
  bool isWhole(uint64_t key) const { return word_ == key; }

  friend bool operator==(const PackedCode& a, const PackedCode& b) {
    return a.inlined() && b.inlined() ? a.word_ == b.word_ : a.view() == b.view();
  }

 private:
  static constexpr uint64_t kLengthUnit = uint64_t{1} << 56;
  static constexpr uint64_t kAddressBits = kLengthUnit - 1;
  static_assert(sizeof(void*) == sizeof(uint64_t), "codes are packed into 64-bit words");
  // The text is the word's first bytes in memory, the length its last.
  static_assert(std::endian::native == std::endian::little, "codes are packed little-endian");

  bool inlined() const { return (word_ >> 56) != 0; }
  const char* heap() const { return reinterpret_cast<const char*>(static_cast<uintptr_t>(word_)); }

  // Every lookup packs the code it looks for, so the bytes are read with loads
  // of fixed size (two overlapping words of four, or three single bytes)
  // rather than by a copy of variable length, which is a call.
  static uint64_t inlineWord(std::string_view text) {
    const char* p = text.data();
    const size_t n = text.size();
    uint64_t word = 0;
    if (n >= 4) {
      uint32_t head;
      uint32_t tail;
      std::memcpy(&head, p, sizeof head);
      std::memcpy(&tail, p + n - sizeof tail, sizeof tail);
      word = head | uint64_t{tail} << (8 * (n - sizeof tail));
    } else if (n > 0) {
      word = uint64_t{static_cast<unsigned char>(p[0])} |
             uint64_t{static_cast<unsigned char>(p[n / 2])} << (8 * (n / 2)) |
             uint64_t{static_cast<unsigned char>(p[n - 1])} << (8 * (n - 1));
    }
    return word | (n + 1) * kLengthUnit;
  }
  static uint64_t pack(std::string_view text) {
    if (heldWhole(text)) return inlineWord(text);
    const auto size = static_cast<uint32_t>(text.size());
    char* heap = new char[sizeof size + size];
    std::memcpy(heap, &size, sizeof size);
    std::memcpy(heap + sizeof size, text.data(), size);
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(heap));
    if ((address & ~kAddressBits) != 0) {
      delete[] heap;
      throw std::length_error("a heap address beyond 56 bits cannot be packed");
    }
    return address;
  }

  uint64_t word_;
};

// Entry is the stored element: the code itself (a set) or a pair of the code
// and its value (a map); CodeOf gives the code of an entry.
template <typename Entry, typename CodeOf>
class CodeTable {
 public:
  using value_type = Entry;
  using const_iterator = typename std::vector<Entry>::const_iterator;
  using iterator = const_iterator;

  CodeTable() = default;
  CodeTable(std::initializer_list<Entry> entries) {
    for (const Entry& entry : entries) add(Entry(entry), false);
  }

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  const_iterator find(std::string_view code) const {
    const size_t entry =
        PackedCode::heldWhole(code) ? lookupWhole(PackedCode::keyOf(code)) : lookupLong(code);
    return entry == kNone ? end() : entries_.begin() + static_cast<std::ptrdiff_t>(entry);
  }
  size_t count(std::string_view code) const { return find(code) == end() ? 0 : 1; }

  // Adds an entry whose code is absent; with `replace`, an entry of the same
  // code is replaced instead. Entries may move while the table is being filled.
  void add(Entry&& entry, bool replace) {
    const PackedCode& code = CodeOf()(entry);
    const uint64_t key = code.key();
    const size_t found = lookup(code.view(), key);
    if (found != kNone) {
      if (replace) entries_[found] = std::move(entry);
      return;
    }
    entries_.push_back(std::move(entry));
    if (entries_.size() * 2 > keys_.size()) {
      rehash(keys_.empty() ? 8 : keys_.size() * 2);
    } else {
      place(key, entries_.size() - 1);
    }
  }

  friend bool operator==(const CodeTable& a, const CodeTable& b) {
    if (a.size() != b.size()) return false;
    for (const Entry& entry : a) {
      auto other = b.find(CodeOf()(entry).view());
      if (other == b.end() || !(*other == entry)) return false;
    }
    return true;
  }

 protected:
  Entry& entryAt(const_iterator it) { return entries_[static_cast<size_t>(it - begin())]; }

 private:
  static constexpr size_t kNone = SIZE_MAX;
  static constexpr uint64_t kEmpty = 0;  // no key is 0

  // A key is a code's own bytes: spread, so that codes differing in any byte
  // start apart.
  static size_t start(uint64_t key, size_t mask) {
    return static_cast<size_t>(SpreadWord(key) >> 32) & mask;
  }

  // The entry whose key is `key` and whose code `matches` (given the entry's
  // code), probing from the slot of `key`, or kNone. The probe reads the keys
  // alone, which lie side by side, and reads an entry only when its key is the
  // one sought: most codes looked up are in no list, and such a probe then
  // touches neither the entries nor their codes.
  template <typename Matches>
  size_t probe(uint64_t key, Matches matches) const {
    if (keys_.empty()) return kNone;
    const size_t mask = keys_.size() - 1;
    for (size_t slot = start(key, mask);; slot = (slot + 1) & mask) {
      const uint64_t held = keys_[slot];
      if (held == kEmpty) return kNone;
      if (held == key && matches(CodeOf()(entries_[slots_[slot]]))) return slots_[slot];
    }
  }

  size_t lookup(std::string_view code, uint64_t key) const {
    return probe(key, [&](const PackedCode& held) { return held.is(code, key); });
  }

  // As lookup for a code held whole. Most codes are, and their key is the code
  // itself, so equal keys decide without reading the entry.
  size_t lookupWhole(uint64_t key) const {
    return probe(key, [](const PackedCode&) { return true; });
  }

  // Out of line, so that a lookup of a code held whole, the common case, does
  // not pay for the registers that hashing and comparing a longer one take.
  [[gnu::noinline]] size_t lookupLong(std::string_view code) const {
    return lookup(code, PackedCode::keyOf(code));
  }

  void place(uint64_t key, size_t entry) {
    const size_t mask = keys_.size() - 1;
    size_t slot = start(key, mask);
    while (keys_[slot] != kEmpty) slot = (slot + 1) & mask;
    keys_[slot] = key;
    slots_[slot] = static_cast<uint32_t>(entry);
  }

  void rehash(size_t slots) {
    keys_.assign(slots, kEmpty);
    slots_.assign(slots, 0);
    for (size_t entry = 0; entry < entries_.size(); ++entry) {
      place(CodeOf()(entries_[entry]).key(), entry);
    }
  }

  std::vector<Entry> entries_;
  // A power of two in size, at most half full: a code in no list, the most
  // looked up, probes on to an empty slot, about 2.5 slots at half full
  // against 8.5 at three quarters.
  std::vector<uint64_t> keys_;
  std::vector<uint32_t> slots_;  // the entry number of each key
};

struct CodeOfSetEntry {
  const PackedCode& operator()(const PackedCode& code) const { return code; }
};
struct CodeOfMapEntry {
  template <typename Pair>
  const PackedCode& operator()(const Pair& entry) const {
    return entry.first;
  }
};

// A set of codes.
class CodeSet : public CodeTable<PackedCode, CodeOfSetEntry> {
 public:
  using CodeTable::CodeTable;
  void insert(std::string_view code) { add(PackedCode(code), false); }
};

// Code to its value; `first` is the code, `second` the value.
template <typename Value>
class CodeMap : public CodeTable<std::pair<PackedCode, Value>, CodeOfMapEntry> {
  using Table = CodeTable<std::pair<PackedCode, Value>, CodeOfMapEntry>;

 public:
  using Table::Table;
  const Value& at(std::string_view code) const {
    auto found = this->find(code);
    if (found == this->end()) throw std::out_of_range("no such code");
    return found->second;
  }
  void insert_or_assign(std::string_view code, Value value) {
    this->add({PackedCode(code), std::move(value)}, true);
  }
  // The value of `code`, added default-made when absent.
  Value& operator[](std::string_view code) {
    auto found = this->find(code);
    if (found == this->end()) {
      this->add({PackedCode(code), Value()}, false);
      found = this->end() - 1;
    }
    return this->entryAt(found).second;
  }
};

}  // namespace talvik

#endif  // TALVIK_REFDATA_CODE_TABLE_H_
