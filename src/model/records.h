// The in-memory records of one grouping request: a spell holding its episodes.
// Every value is text; single items live in `items`, list items in `arrays`
// (which map a name belongs to follows its kind in the data item dictionary).
// The tables and the lists take their storage from the request's RecordArena
// when one is open.
#ifndef TALVIK_MODEL_RECORDS_H_
#define TALVIK_MODEL_RECORDS_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/grouping_error.h"
#include "model/item_name.h"
#include "model/item_table.h"
#include "model/record_allocator.h"

namespace talvik {

struct RecordTrace;

using StringList = std::vector<std::string, RecordAllocator<std::string>>;

// Items are looked up by name only, never walked in order by the modes.
using ItemMap = ItemTable<std::string>;
using ArrayMap = ItemTable<StringList>;

struct EpisodeRecord {
  // Each call takes a name as text, or as an ItemName (the constants of
  // model/item_names.h) or a HashedItemName, whose hash was worked out
  // beforehand.

  // Find without creating; null when absent.
  const std::string* findItem(std::string_view name) const { return lookUp(items, name); }
  std::string* findItem(std::string_view name) { return lookUp(items, name); }
  const StringList* findArray(std::string_view name) const { return lookUp(arrays, name); }
  StringList* findArray(std::string_view name) { return lookUp(arrays, name); }
  const std::string* findItem(ItemName name) const { return lookUp(items, name); }
  std::string* findItem(ItemName name) { return lookUp(items, name); }
  const StringList* findArray(ItemName name) const { return lookUp(arrays, name); }
  StringList* findArray(ItemName name) { return lookUp(arrays, name); }
  const std::string* findItem(HashedItemName name) const { return lookUp(items, name); }
  std::string* findItem(HashedItemName name) { return lookUp(items, name); }
  const StringList* findArray(HashedItemName name) const { return lookUp(arrays, name); }
  StringList* findArray(HashedItemName name) { return lookUp(arrays, name); }

  // The value, or an empty text when absent; never creates the item.
  const std::string& itemOrEmpty(std::string_view name) const {
    return valueOrEmpty(findItem(name));
  }
  const std::string& itemOrEmpty(ItemName name) const { return valueOrEmpty(findItem(name)); }
  // True when the item is present with a non-empty value.
  bool hasValue(std::string_view name) const { return hasText(findItem(name)); }
  bool hasValue(ItemName name) const { return hasText(findItem(name)); }

  // Index-and-create: an absent item or list is created empty.
  std::string& item(std::string_view name) { return items[name]; }
  StringList& array(std::string_view name) { return withRoom(arrays.emplace(name)); }
  std::string& item(ItemName name) { return items[name]; }
  StringList& array(ItemName name) { return withRoom(arrays.emplace(name)); }
  StringList& array(HashedItemName name) { return withRoom(arrays.emplace(name)); }

  // Assignment replaces the value (creating the item when absent).
  void setItem(std::string_view name, std::string value) { item(name) = std::move(value); }
  void setItem(ItemName name, std::string value) { item(name) = std::move(value); }
  // Insert-if-absent: keeps an existing value. Returns true when it inserted.
  bool insertItem(std::string_view name, std::string value) {
    return items.emplace(name, std::move(value)).second;
  }
  bool insertItem(ItemName name, std::string value) {
    return items.emplace(name, std::move(value)).second;
  }
  bool insertItem(HashedItemName name, std::string value) {
    return items.emplace(name, std::move(value)).second;
  }

  bool success = false;
  std::vector<GroupingError> errors;
  // Where the steps note what they did to this record; null (nothing noted)
  // unless the caller asked for an explanation. Not owned.
  RecordTrace* trace = nullptr;
  ItemMap items;
  ArrayMap arrays;

 private:
  template <typename Table, typename Name>
  static auto lookUp(Table& table, Name name) -> decltype(&table.begin()->second) {
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
  }
  static const std::string& valueOrEmpty(const std::string* value);
  // A list made by array() has room for a few values at once: lists of codes
  // are mostly a few to a dozen long, and one grown from nothing is copied
  // three times before it holds eight.
  static StringList& withRoom(std::pair<ArrayMap::iterator, bool> made) {
    if (made.second) made.first->second.reserve(kListRoom);
    return made.first->second;
  }
  static constexpr size_t kListRoom = 8;
  static bool hasText(const std::string* value) { return value && !value->empty(); }
};

// A spell is an episode-shaped record (so every step that takes an EpisodeRecord
// can work on it) plus its episodes.
struct SpellRecord : EpisodeRecord {
  SpellRecord() : outputRecord(this) {}
  SpellRecord(const SpellRecord&) = delete;
  SpellRecord& operator=(const SpellRecord&) = delete;

  // The record the spell-level output items are read from: the spell itself, or
  // (for a one-episode admitted spell) its episode.
  EpisodeRecord* outputRecord;
  // Filled while the request is read and never resized afterwards, so pointers
  // to episodes stay valid for the whole call.
  std::vector<EpisodeRecord> episodes;
  // One entry per element appended to the spell's merged "Procedure" list,
  // naming the episode that element came from.
  std::vector<const EpisodeRecord*> procedureSources;
};

}  // namespace talvik

#endif  // TALVIK_MODEL_RECORDS_H_
