// WantedItems: the data items the reading of a grouped record keeps, with a
// bit for each length of their names and each name's first eight bytes as a
// number, so that most names are turned down without a comparison of texts:
// a reading asks this of every member name it passes.
#ifndef TALVIK_HOST_PRICING_WANTED_ITEMS_H_
#define TALVIK_HOST_PRICING_WANTED_ITEMS_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace talvik::host {

class WantedItems {
 public:
  explicit WantedItems(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      lengths_ |= Bit(name.size());
      names_.push_back({name, Head(name)});
    }
  }
  bool contains(std::string_view name) const {
    if ((lengths_ & Bit(name.size())) == 0) return false;
    const uint64_t head = Head(name);
    return std::any_of(names_.begin(), names_.end(), [&](const Name& wanted) {
      return wanted.head == head && wanted.text == name;
    });
  }
  size_t size() const { return names_.size(); }

 private:
  struct Name {
    std::string text;
    uint64_t head;
  };

  static uint64_t Bit(size_t length) { return length < 64 ? uint64_t{1} << length : 1; }
  // The first eight bytes (fewer, padded with zeros, for a shorter name).
  static uint64_t Head(std::string_view name) {
    uint64_t head = 0;
    if (!name.empty()) std::memcpy(&head, name.data(), std::min(name.size(), sizeof head));
    return head;
  }

  std::vector<Name> names_;
  uint64_t lengths_ = 0;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_WANTED_ITEMS_H_
