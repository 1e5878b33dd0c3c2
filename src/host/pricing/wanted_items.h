// WantedItems: the data items the reading of a grouped record keeps, with a
// bit for each length of their names, so that most names are turned down
// without a comparison.
#ifndef TALVIK_HOST_PRICING_WANTED_ITEMS_H_
#define TALVIK_HOST_PRICING_WANTED_ITEMS_H_

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvik::host {

class WantedItems {
 public:
  // `names` must outlive this.
  explicit WantedItems(const std::vector<std::string>& names) : names_(names) {
    for (const std::string& name : names) lengths_ |= Bit(name.size());
  }
  bool contains(std::string_view name) const {
    return (lengths_ & Bit(name.size())) != 0 &&
           std::find(names_.begin(), names_.end(), name) != names_.end();
  }
  size_t size() const { return names_.size(); }

 private:
  static uint64_t Bit(size_t length) { return length < 64 ? uint64_t{1} << length : 1; }

  const std::vector<std::string>& names_;
  uint64_t lengths_ = 0;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_WANTED_ITEMS_H_
