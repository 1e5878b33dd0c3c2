// ItemTable: the items of one record, a name-to-value table shaped for records
// of a few dozen short names. Entries sit in fixed blocks that never move, so a
// reference to a value stays valid while other items are added (as with a node
// map), yet a record costs a handful of allocations instead of one or two per
// item, and lookups probe one flat array of entry numbers. Names are hashed once
// when an item is created; the hash is kept beside the entry, so probing
// compares hashes before it compares text. A lookup by an ItemName or a
// HashedItemName takes the hash the name carries. Names are views: of the
// constant's text for an ItemName, else of a copy in the table's ItemNameStore.
#ifndef TALVIK_MODEL_ITEM_TABLE_H_
#define TALVIK_MODEL_ITEM_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/item_name.h"
#include "model/item_name_store.h"
#include "model/record_arena.h"

namespace talvik {

template <typename Value>
class ItemTable {
 public:
  using key_type = std::string_view;
  using mapped_type = Value;
  using value_type = std::pair<const std::string_view, Value>;
  using size_type = size_t;

  template <bool kConst>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ItemTable::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<kConst, const value_type*, value_type*>;
    using reference = std::conditional_t<kConst, const value_type&, value_type&>;
    using Table = std::conditional_t<kConst, const ItemTable, ItemTable>;

    Iterator() = default;
    Iterator(Table* table, size_t entry) : table_(table), entry_(entry) { skipErased(); }
    // A mutable iterator converts to a const one.
    operator Iterator<true>() const { return Iterator<true>(table_, entry_); }

    reference operator*() const { return table_->stored(entry_); }
    pointer operator->() const { return &table_->stored(entry_); }
    Iterator& operator++() {
      ++entry_;
      skipErased();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return entry_ == other.entry_; }

   private:
    void skipErased() {
      while (table_ && entry_ < table_->hashes_.size() && table_->hashes_[entry_] == kErased) {
        ++entry_;
      }
    }
    Table* table_ = nullptr;
    size_t entry_ = 0;
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  ItemTable() : ItemTable(RecordArena::current()) {}
  ItemTable(std::initializer_list<std::pair<std::string_view, Value>> items) : ItemTable() {
    for (const auto& [name, value] : items) emplace(name, value);
  }
  ItemTable(const ItemTable& other) : ItemTable() { copyFrom(other); }
  ItemTable& operator=(const ItemTable& other) {
    if (this != &other) {
      clear();
      copyFrom(other);
    }
    return *this;
  }
  // A move keeps the source's storage; a move assignment moves the items over
  // into this table's, since the two may come from different arenas.
  ItemTable(ItemTable&&) noexcept = default;
  ItemTable& operator=(ItemTable&& other) {
    if (this != &other) {
      clear();
      for (value_type& item : other) emplace(item.first, std::move(item.second));
      other.clear();
    }
    return *this;
  }

  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, hashes_.size()); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, hashes_.size()); }

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }

  iterator find(std::string_view name) { return iterator(this, lookup(name, nameHash(name))); }
  const_iterator find(std::string_view name) const {
    return const_iterator(this, lookup(name, nameHash(name)));
  }
  iterator find(ItemName name) { return iterator(this, lookup(name.text(), name.hash())); }
  const_iterator find(ItemName name) const {
    return const_iterator(this, lookup(name.text(), name.hash()));
  }
  iterator find(HashedItemName name) { return iterator(this, lookup(name.text(), name.hash())); }
  const_iterator find(HashedItemName name) const {
    return const_iterator(this, lookup(name.text(), name.hash()));
  }
  size_t count(std::string_view name) const { return find(name) == end() ? 0 : 1; }

  Value& at(std::string_view name) {
    auto it = find(name);
    if (it == end()) throw std::out_of_range("no such item");
    return it->second;
  }
  const Value& at(std::string_view name) const {
    auto it = find(name);
    if (it == end()) throw std::out_of_range("no such item");
    return it->second;
  }

  // Inserts when absent; an existing value is kept.
  template <typename... Args>
  std::pair<iterator, bool> emplace(std::string_view name, Args&&... args) {
    return emplaceHashed(name, nameHash(name), kCopiedName, std::forward<Args>(args)...);
  }
  template <typename... Args>
  std::pair<iterator, bool> emplace(ItemName name, Args&&... args) {
    return emplaceHashed(name.text(), name.hash(), kConstantName, std::forward<Args>(args)...);
  }

  template <typename... Args>
  std::pair<iterator, bool> emplace(HashedItemName name, Args&&... args) {
    return emplaceHashed(name.text(), name.hash(), kCopiedName, std::forward<Args>(args)...);
  }

  // Assigns the value of a present name, else inserts it with the value.
  template <typename Arg>
  std::pair<iterator, bool> insert_or_assign(HashedItemName name, Arg&& value) {
    const size_t found = lookup(name.text(), name.hash());
    if (found != hashes_.size()) {
      stored(found).second = std::forward<Arg>(value);
      return {iterator(this, found), false};
    }
    return {iterator(this, append(name.text(), name.hash(), kCopiedName, std::forward<Arg>(value))),
            true};
  }

  // Inserts each absent name, as emplace does.
  template <typename InputIterator>
  void insert(InputIterator first, InputIterator last) {
    for (; first != last; ++first) emplace(first->first, first->second);
  }
  void insert(std::initializer_list<std::pair<std::string_view, Value>> items) {
    insert(items.begin(), items.end());
  }

  Value& operator[](std::string_view name) { return emplace(name).first->second; }
  Value& operator[](ItemName name) { return emplace(name).first->second; }
  Value& operator[](HashedItemName name) { return emplace(name).first->second; }

  size_t erase(std::string_view name) {
    const uint32_t hash = nameHash(name);
    const size_t entry = lookup(name, hash);
    if (entry == hashes_.size()) return 0;
    // Erasing is rare (tests and repairs), so the entry stays as a gap and the
    // index is rebuilt without it.
    stored(entry).second = Value();
    hashes_[entry] = kErased;
    --size_;
    reindex(slots_.size());
    return 1;
  }

  void clear() {
    blocks_.clear();
    names_.clear();
    hashes_.clear();
    slots_.clear();
    size_ = 0;
  }

  friend bool operator==(const ItemTable& a, const ItemTable& b) {
    if (a.size() != b.size()) return false;
    for (const value_type& item : a) {
      auto other = b.find(item.first);
      if (other == b.end() || !(other->second == item.second)) return false;
    }
    return true;
  }

 private:
  static constexpr size_t kBlockSize = 16;

  // From the request's arena while one is open (see RecordArena).
  explicit ItemTable(std::pmr::memory_resource* memory)
      : blocks_(memory), hashes_(memory), slots_(memory), names_(memory) {}
  static constexpr uint32_t kErased = 0;  // ItemNameHash never gives it
  static constexpr uint32_t kNoSlot = 0;  // slots hold entry numbers plus one

  // A constant's text is in the program for good, so an entry takes a view of
  // it; any other name is copied into the table's name store.
  enum NameLife { kConstantName, kCopiedName };

  static uint32_t nameHash(std::string_view name) { return ItemNameHash(name); }

  // An item made and looked up by one constant holds that constant's very
  // text, which spares comparing the bytes.
  static bool SameName(std::string_view held, std::string_view name) {
    return held.size() == name.size() && (held.data() == name.data() || held == name);
  }

  template <typename... Args>
  std::pair<iterator, bool> emplaceHashed(std::string_view name, uint32_t hash, NameLife life,
                                          Args&&... args) {
    const size_t found = lookup(name, hash);
    if (found != hashes_.size()) return {iterator(this, found), false};
    return {iterator(this, append(name, hash, life, std::forward<Args>(args)...)), true};
  }

  value_type& stored(size_t entry) { return blocks_[entry / kBlockSize][entry % kBlockSize]; }
  const value_type& stored(size_t entry) const {
    return blocks_[entry / kBlockSize][entry % kBlockSize];
  }

  // The entry number of `name`, or the number of entries when it is absent.
  size_t lookup(std::string_view name, uint32_t hash) const {
    if (slots_.empty()) return hashes_.size();
    const size_t mask = slots_.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const uint32_t held = slots_[slot];
      if (held == kNoSlot) return hashes_.size();
      const size_t entry = held - 1;
      if (hashes_[entry] == hash && SameName(stored(entry).first, name)) return entry;
    }
  }

  template <typename... Args>
  size_t append(std::string_view name, uint32_t hash, NameLife life, Args&&... args) {
    const size_t entry = hashes_.size();
    // Blocks are reserved whole and never filled past that, so entries never move.
    if (entry % kBlockSize == 0) {
      blocks_.emplace_back().reserve(kBlockSize);
      hashes_.reserve(entry + kBlockSize);
    }
    const std::string_view kept = life == kConstantName ? name : names_.keep(name);
    blocks_.back().emplace_back(std::piecewise_construct, std::forward_as_tuple(kept),
                                std::forward_as_tuple(std::forward<Args>(args)...));
    hashes_.push_back(hash);
    ++size_;
    if (hashes_.size() * 2 > slots_.size()) {
      reindex(slots_.empty() ? 64 : slots_.size() * 2);
    } else {
      place(entry);
    }
    return entry;
  }

  void place(size_t entry) {
    const size_t mask = slots_.size() - 1;
    size_t slot = hashes_[entry] & mask;
    while (slots_[slot] != kNoSlot) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<uint32_t>(entry + 1);
  }

  void reindex(size_t slots) {
    // Cleared as one block of bytes: filled slot by slot, it costs a record
    // more than its lookups do.
    static_assert(kNoSlot == 0);
    slots_.resize(slots);
    std::memset(slots_.data(), 0, slots * sizeof(uint32_t));
    for (size_t entry = 0; entry < hashes_.size(); ++entry) {
      if (hashes_[entry] != kErased) place(entry);
    }
  }

  void copyFrom(const ItemTable& other) {
    for (const value_type& item : other) emplace(item.first, item.second);
  }

  std::pmr::vector<std::pmr::vector<value_type>> blocks_;
  std::pmr::vector<uint32_t> hashes_;  // per entry; kErased marks a gap
  std::pmr::vector<uint32_t> slots_;   // a power of two in size
  ItemNameStore names_;
  size_t size_ = 0;
};

}  // namespace talvik

#endif  // TALVIK_MODEL_ITEM_TABLE_H_
