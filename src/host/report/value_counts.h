// ValueCounts: how often each value behind a count was seen (the codes an
// error names, the Ids a finding is about), for "the most frequent values".
// Memory is bounded: the first kDistinct distinct values are counted exactly,
// and any value first seen after them only adds to `others`.
#ifndef TALVIK_HOST_REPORT_VALUE_COUNTS_H_
#define TALVIK_HOST_REPORT_VALUE_COUNTS_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvik::host {

class ValueCounts {
 public:
  static constexpr size_t kDistinct = 100;

  void add(std::string_view value, uint64_t count = 1);
  void add(const ValueCounts& other);

  // The `most` most frequent values, the most frequent first (ties in value
  // order).
  std::vector<std::pair<std::string, uint64_t>> top(size_t most) const;
  const std::map<std::string, uint64_t, std::less<>>& counts() const { return counts_; }
  // Occurrences of values beyond the first kDistinct.
  uint64_t others() const { return others_; }
  void addOthers(uint64_t count) { others_ += count; }

 private:
  std::map<std::string, uint64_t, std::less<>> counts_;
  uint64_t others_ = 0;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_VALUE_COUNTS_H_
