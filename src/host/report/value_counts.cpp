/*
 * Tallies occurrences per value in an ordered map that takes no new keys once it holds kDistinct,
 * adds the rest to one shared remainder, and ranks a copy on request.
 */
#include "host/report/value_counts.h"

#include <algorithm>

namespace talvik::host {

void ValueCounts::add(std::string_view value, uint64_t count) {
  auto it = counts_.find(value);
  if (it != counts_.end()) {
    it->second += count;
  } else if (counts_.size() < kDistinct) {
    counts_.emplace(std::string(value), count);
  } else {
    others_ += count;
  }
}

void ValueCounts::add(const ValueCounts& other) {
  for (const auto& [value, count] : other.counts_) add(value, count);
  others_ += other.others_;
}

std::vector<std::pair<std::string, uint64_t>> ValueCounts::top(size_t most) const {
  std::vector<std::pair<std::string, uint64_t>> sorted(counts_.begin(), counts_.end());
  // The map yields its keys in ascending order and the sort is stable, so equal counts stay in
  // value order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (sorted.size() > most) sorted.resize(most);
  return sorted;
}

}  // namespace talvik::host
