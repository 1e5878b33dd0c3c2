// Names chosen against the item tables' hash, as anyone who reads it could
// choose a request's member names: found by trying numbered names and keeping
// those whose ItemNameHash puts them where the caller wants them.
#ifndef TALVIK_TESTS_SUPPORT_CROWDED_NAMES_H_
#define TALVIK_TESTS_SUPPORT_CROWDED_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/item_name.h"

namespace talvik::test {

// `count` names whose hashes, in their low `bits` bits, fall in the first `run`
// values, so that in an item table of up to 2^bits slots every one starts in
// the first `run` slots. Each costs about 2^bits / run tries.
inline std::vector<std::string> CrowdedNames(size_t count, int bits, uint32_t run,
                                             const std::string& stem = "m") {
  const uint32_t mask = (uint32_t{1} << bits) - 1;
  std::vector<std::string> names;
  for (uint64_t i = 0; names.size() < count; ++i) {
    std::string name = stem + std::to_string(i);
    if ((ItemNameHash(name) & mask) < run) names.push_back(std::move(name));
  }
  return names;
}

// One name for each of the first `run` slots of an item table of 2^bits slots:
// a run of names each in its own slot, none of them displaced.
inline std::vector<std::string> NamesFillingARun(uint32_t run, int bits) {
  const uint32_t mask = (uint32_t{1} << bits) - 1;
  std::vector<std::string> names(run);
  for (uint64_t i = 0, found = 0; found < run; ++i) {
    std::string name = "f" + std::to_string(i);
    const uint32_t slot = ItemNameHash(name) & mask;
    if (slot < run && names[slot].empty()) {
      names[slot] = std::move(name);
      ++found;
    }
  }
  return names;
}

}  // namespace talvik::test

#endif  // TALVIK_TESTS_SUPPORT_CROWDED_NAMES_H_
