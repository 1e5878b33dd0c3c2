// The in-memory records of one grouping request: a spell holding its episodes.
// Every value is text; single items live in `items`, list items in `arrays`
// (which map a name belongs to follows its kind in the data item dictionary).
#ifndef TALVIK_MODEL_RECORDS_H_
#define TALVIK_MODEL_RECORDS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/grouping_error.h"

namespace talvik {

struct RecordTrace;

using StringList = std::vector<std::string>;

// Hashes item names, which are short, from their length and their first and last
// eight bytes (every byte of a shorter name); transparent, so lookups by
// string_view or literal build no key. Loads are whole words of fixed size: a
// copy of a variable length into a word stalls the load that follows it.
// Deliberately not noexcept: libstdc++ then keeps each key's hash in its node, so
// walking a bucket and growing the table compare stored hashes instead of
// hashing every key they pass again.
struct ItemNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const {
    const char* p = name.data();
    const size_t n = name.size();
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
    uint64_t h = (head ^ (tail * 0x9E3779B97F4A7C15ULL) ^ n) * 0xFF51AFD7ED558CCDULL;
    return static_cast<size_t>(h ^ (h >> 32));
  }

 private:
  template <typename Word>
  static Word Load(const char* p) {
    Word word;
    std::memcpy(&word, p, sizeof word);
    return word;
  }
};

// Items are looked up by name only, never walked in order, so hash maps serve.
using ItemMap = std::unordered_map<std::string, std::string, ItemNameHash, std::equal_to<>>;
using ArrayMap = std::unordered_map<std::string, StringList, ItemNameHash, std::equal_to<>>;

struct EpisodeRecord {
  // Find without creating; null when absent.
  const std::string* findItem(std::string_view name) const;
  std::string* findItem(std::string_view name);
  const StringList* findArray(std::string_view name) const;
  StringList* findArray(std::string_view name);

  // The value, or an empty text when absent; never creates the item.
  const std::string& itemOrEmpty(std::string_view name) const;
  // True when the item is present with a non-empty value.
  bool hasValue(std::string_view name) const;

  // Index-and-create: an absent item or list is created empty.
  std::string& item(std::string_view name);
  StringList& array(std::string_view name);

  // Assignment replaces the value (creating the item when absent).
  void setItem(std::string_view name, std::string value);
  // Insert-if-absent: keeps an existing value. Returns true when it inserted.
  bool insertItem(std::string_view name, std::string value);

  bool success = false;
  std::vector<GroupingError> errors;
  // Where the steps note what they did to this record; null (nothing noted)
  // unless the caller asked for an explanation. Not owned.
  RecordTrace* trace = nullptr;
  ItemMap items;
  ArrayMap arrays;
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
