// FieldValues: the codes each validation list of a table set allows, read
// from its ValidationLists file and written for people, so that `talvik
// schema --describe` can say which values a field takes (the list named after
// it): runs of consecutive numbers as "01 to 12", which also shows the
// leading zeros a reader that takes the column for numbers would drop.
#ifndef TALVIK_HOST_EXPLAIN_FIELD_VALUES_H_
#define TALVIK_HOST_EXPLAIN_FIELD_VALUES_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace talvik::host {

class FieldValues {
 public:
  // At most this many runs or single values are written; then how many
  // values there are.
  static constexpr size_t kMaxPieces = 12;

  // Reads the lists of the tables at `tablesPrefix` (as TableSet takes it);
  // false when the file cannot be opened, and then no list is known.
  bool load(const std::string& tablesPrefix);

  // The values of the list `name` in table order, "0 to 120" or "1 to 5, 8,
  // 9" or "100, 101, ... (41 values)"; empty for a list the set lacks.
  std::string describe(std::string_view name) const;

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> lists_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_EXPLAIN_FIELD_VALUES_H_
