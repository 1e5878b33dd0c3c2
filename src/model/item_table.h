// ItemTable: the items of one record, a name-to-value table shaped for records
// of a few dozen short names. Entries sit in fixed blocks that never move, so a
// reference to a value stays valid while other items are added (as with a node
// map), yet a record of up to sixteen items costs one allocation instead of one
// or two per item, and lookups probe one flat array of entry numbers. Names are
// hashed once when an item is created; the hash is kept beside the entry, so
// probing compares hashes before it compares text and growing hashes nothing
// again (grouping APC spells about 12 % faster than hashing each name it
// passed). A lookup by an ItemName or a HashedItemName takes the hash the name
// carries. Names are views: of the constant's text for an ItemName, else of a
// copy in the table's ItemNameStore.
//
// A request chooses its member names, and the hash is public: names can be
// made to crowd one run of slots or to share a hash, and then each insertion
// would walk them all, a cost growing with the square of their number. So no
// entry lies more than kMaxProbes slots past its hash's, and every probe stops
// there; an entry that would lie further turns the table over to an ordered
// index of its names (a few comparisons each, however they hash) until it is
// cleared. The entries, and so the order the items are walked in, stay as
// they were.
#ifndef TALVIK_MODEL_ITEM_TABLE_H_
#define TALVIK_MODEL_ITEM_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <memory_resource>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/item_name.h"
#include "model/item_name_store.h"
#include "model/record_arena.h"

namespace talvik {

// What an item table does at each slot it probes and each pair of names its
// ordered index compares: nothing, unless a test counts them to show how the
// table's work grows.
struct UncountedProbes {
  static void probe() {}
};

template <typename Value, typename Probes = UncountedProbes>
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
      while (table_ && entry_ < table_->entries_ && table_->hashOf(entry_) == kErased) {
        ++entry_;
      }
    }
    Table* table_ = nullptr;
    size_t entry_ = 0;
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  // The most slots a lookup visits, so the furthest an entry lies past its
  // hash's slot is one fewer. Slots are at most half full, and at that the
  // furthest of 32,768 random names lies about 25 slots on (51 the furthest in
  // 50 such tables); 20,000 names crowded into one run would reach 20,000.
  static constexpr size_t kMaxProbes = 64;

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
  ItemTable(ItemTable&& other) noexcept
      : memory_(other.memory_),
        first_(std::exchange(other.first_, nullptr)),
        moreBlocks_(std::move(other.moreBlocks_)),
        slots_(std::exchange(other.slots_, nullptr)),
        slotCount_(std::exchange(other.slotCount_, 0)),
        ordered_(std::exchange(other.ordered_, nullptr)),
        entries_(std::exchange(other.entries_, 0)),
        names_(std::move(other.names_)),
        size_(std::exchange(other.size_, 0)) {}
  ~ItemTable() { release(); }
  ItemTable& operator=(ItemTable&& other) {
    if (this != &other) {
      clear();
      for (value_type& item : other) emplace(item.first, std::move(item.second));
      other.clear();
    }
    return *this;
  }

  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, entries_); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, entries_); }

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
    if (found != entries_) {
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
    if (entry == entries_) return 0;
    // Erasing is rare (tests and repairs), so the entry stays as a gap and the
    // index is rebuilt without it.
    stored(entry).second = Value();
    hashOf(entry) = kErased;
    --size_;
    if (ordered_ != nullptr) {
      ordered_->erase(stored(entry).first);
    } else {
      reindex(slotCount_);
    }
    return 1;
  }

  void clear() {
    release();
    names_.clear();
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
  static constexpr size_t kFirstSlots = 64;

  // Entries sit in blocks of kBlockSize that never move, each with the hashes
  // of its entries beside them. The first block also holds the table's first
  // slots, so that a record of up to kBlockSize items costs one allocation:
  // made one by one (entries, hashes, slots, the list of blocks) they cost a
  // small record more than its lookups do.
  struct Block {
    uint32_t hashes[kBlockSize];  // kErased marks a gap
    alignas(value_type) std::byte entries[kBlockSize * sizeof(value_type)];
    value_type* entry(size_t i) { return std::launder(reinterpret_cast<value_type*>(entries)) + i; }
  };
  struct FirstBlock : Block {
    uint32_t slots[kFirstSlots];
  };

  // From the request's arena while one is open (see RecordArena).
  explicit ItemTable(std::pmr::memory_resource* memory)
      : memory_(memory), moreBlocks_(memory), names_(memory) {}
  static constexpr uint32_t kErased = 0;  // ItemNameHash never gives it
  static constexpr uint32_t kNoSlot = 0;  // slots hold entry numbers plus one

  // Names to entry numbers, in byte order.
  struct NameOrder {
    bool operator()(std::string_view a, std::string_view b) const {
      Probes::probe();
      return a < b;
    }
  };
  using OrderedIndex = std::pmr::map<std::string_view, size_t, NameOrder>;

  // A constant's text is in the program for good, so an entry takes a view of
  // it; any other name is copied into the table's name store.
  enum NameLife { kConstantName, kCopiedName };

  static uint32_t nameHash(std::string_view name) { return ItemNameHash(name); }

  // An item made and looked up by one constant holds that constant's very
  // text, which spares comparing the bytes (apc-generated 1,873.4 M -> 1,854.7 M
  // instructions in process_bench).
  static bool sameName(std::string_view held, std::string_view name) {
    return held.size() == name.size() && (held.data() == name.data() || held == name);
  }

  template <typename... Args>
  std::pair<iterator, bool> emplaceHashed(std::string_view name, uint32_t hash, NameLife life,
                                          Args&&... args) {
    const size_t found = lookup(name, hash);
    if (found != entries_) return {iterator(this, found), false};
    return {iterator(this, append(name, hash, life, std::forward<Args>(args)...)), true};
  }

  Block* block(size_t entry) const {
    return entry < kBlockSize ? first_ : moreBlocks_[entry / kBlockSize - 1];
  }
  value_type& stored(size_t entry) { return *block(entry)->entry(entry % kBlockSize); }
  const value_type& stored(size_t entry) const { return *block(entry)->entry(entry % kBlockSize); }
  uint32_t& hashOf(size_t entry) { return block(entry)->hashes[entry % kBlockSize]; }
  uint32_t hashOf(size_t entry) const { return block(entry)->hashes[entry % kBlockSize]; }

  // The entry number of `name`, or the number of entries when it is absent.
  size_t lookup(std::string_view name, uint32_t hash) const {
    if (slotCount_ == 0) return lookupOrdered(name);
    const size_t mask = slotCount_ - 1;
    size_t slot = hash & mask;
    for (size_t probes = 1;; ++probes) {
      Probes::probe();
      const uint32_t held = slots_[slot];
      if (held == kNoSlot) return entries_;
      const size_t entry = held - 1;
      if (hashOf(entry) == hash && sameName(stored(entry).first, name)) return entry;
      if (probes == kMaxProbes) return entries_;
      slot = (slot + 1) & mask;
    }
  }

  // As lookup, in a table that has no slots: an empty or an ordered one. Out
  // of line, so that the probe of the slots stays small enough to be inlined.
  [[gnu::noinline]] size_t lookupOrdered(std::string_view name) const {
    if (ordered_ == nullptr) return entries_;
    const auto found = ordered_->find(name);
    return found == ordered_->end() ? entries_ : found->second;
  }

  template <typename... Args>
  size_t append(std::string_view name, uint32_t hash, NameLife life, Args&&... args) {
    const size_t entry = entries_;
    if (entry == 0) {
      first_ = new (memory_->allocate(sizeof(FirstBlock), alignof(FirstBlock))) FirstBlock;
      slots_ = static_cast<FirstBlock*>(first_)->slots;
      slotCount_ = kFirstSlots;
      std::memset(slots_, 0, sizeof(FirstBlock::slots));
    } else if (entry % kBlockSize == 0) {
      moreBlocks_.push_back(new (memory_->allocate(sizeof(Block), alignof(Block))) Block);
    }
    const std::string_view kept = life == kConstantName ? name : names_.keep(name);
    std::construct_at(block(entry)->entry(entry % kBlockSize), std::piecewise_construct,
                      std::forward_as_tuple(kept),
                      std::forward_as_tuple(std::forward<Args>(args)...));
    hashOf(entry) = hash;
    ++entries_;
    ++size_;
    if (entries_ * 2 > slotCount_ || !place(entry)) indexAgain(entry);
    return entry;
  }

  // Puts the entry in the first free slot from its hash's, unless that lies
  // further than kMaxProbes allows.
  bool place(size_t entry) {
    const size_t mask = slotCount_ - 1;
    size_t slot = hashOf(entry) & mask;
    for (size_t probes = 1;; ++probes) {
      Probes::probe();
      if (slots_[slot] == kNoSlot) break;
      if (probes == kMaxProbes) return false;
      slot = (slot + 1) & mask;
    }
    slots_[slot] = static_cast<uint32_t>(entry + 1);
    return true;
  }

  // The rare ways a new entry is indexed: in the ordered index of a table that
  // has one, in twice the slots of a table half full, or by ordering a table
  // where it would lie too far from its slot. Out of line, as lookupOrdered.
  [[gnu::noinline]] void indexAgain(size_t entry) {
    if (ordered_ != nullptr) {
      ordered_->emplace(stored(entry).first, entry);
    } else if (entries_ * 2 > slotCount_) {
      reindex(slotCount_ * 2);
    } else {
      order();
    }
  }

  // Past the first block's slots, the slots have an allocation of their own.
  void reindex(size_t slots) {
    static_assert(kNoSlot == 0);
    if (slots != slotCount_) {
      freeOwnSlots();
      slots_ =
          static_cast<uint32_t*>(memory_->allocate(slots * sizeof(uint32_t), alignof(uint32_t)));
      slotCount_ = slots;
    }
    std::memset(slots_, 0, slotCount_ * sizeof(uint32_t));
    for (size_t entry = 0; entry < entries_; ++entry) {
      if (hashOf(entry) != kErased && !place(entry)) {
        order();
        return;
      }
    }
  }

  // Gives up the slots for an ordered index of every entry's name, which
  // finds a name in a few comparisons however the names hash.
  void order() {
    freeOwnSlots();
    slots_ = nullptr;
    slotCount_ = 0;
    ordered_ = std::pmr::polymorphic_allocator<>(memory_).new_object<OrderedIndex>();
    for (size_t entry = 0; entry < entries_; ++entry) {
      if (hashOf(entry) != kErased) ordered_->emplace(stored(entry).first, entry);
    }
  }

  // The first kFirstSlots slots are the first block's; more have their own.
  bool ownSlots() const { return slotCount_ > kFirstSlots; }
  void freeOwnSlots() {
    if (ownSlots()) memory_->deallocate(slots_, slotCount_ * sizeof(uint32_t), alignof(uint32_t));
  }

  // Destroys every entry and gives the storage back, leaving the table empty.
  void release() {
    for (size_t entry = 0; entry < entries_; ++entry) std::destroy_at(&stored(entry));
    freeOwnSlots();
    for (Block* more : moreBlocks_) memory_->deallocate(more, sizeof(Block), alignof(Block));
    moreBlocks_.clear();
    if (ordered_ != nullptr) {
      std::pmr::polymorphic_allocator<>(memory_).delete_object(ordered_);
      ordered_ = nullptr;
    }
    if (first_ != nullptr) {
      memory_->deallocate(static_cast<FirstBlock*>(first_), sizeof(FirstBlock),
                          alignof(FirstBlock));
    }
    first_ = nullptr;
    slots_ = nullptr;
    slotCount_ = 0;
    entries_ = 0;
    size_ = 0;
  }

  void copyFrom(const ItemTable& other) {
    for (const value_type& item : other) emplace(item.first, item.second);
  }

  std::pmr::memory_resource* memory_;
  Block* first_ = nullptr;  // a FirstBlock
  std::pmr::vector<Block*> moreBlocks_;
  uint32_t* slots_ = nullptr;  // slotCount_ of them, a power of two
  size_t slotCount_ = 0;       // 0 when empty or ordered
  OrderedIndex* ordered_ = nullptr;
  size_t entries_ = 0;  // erased gaps included
  ItemNameStore names_;
  size_t size_ = 0;
};

}  // namespace talvik

#endif  // TALVIK_MODEL_ITEM_TABLE_H_
