// ItemName: the name of a data item known when the program is built, with its
// hash worked out by the compiler, so that looking an item up by one of the
// constants of model/item_names.h never hashes the name again (process_bench's
// instructions on apc-generated 2,234.9 M -> 2,151.9 M). ItemNameHash is
// the hash the records' item tables use for every name, constant or not;
// HashedItemName carries a name hashed at run time, KeptItemName a name a
// table keeps with its hash.
#ifndef TALVIK_MODEL_ITEM_NAME_H_
#define TALVIK_MODEL_ITEM_NAME_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "model/text_hash.h"

namespace talvik {

// The low half of HashText, never 0, which the item tables keep for an erased
// entry.
constexpr uint32_t ItemNameHash(std::string_view name) {
  const auto hash = static_cast<uint32_t>(HashText(name));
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
// reader's member names, the response's output names: looking those up by a
// hash worked out once took apc-generated from 2,017.4 M to 2,001.2 M
// instructions). It holds a view: the text must outlive it.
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
