// TableNames: how people name the parts of a loaded table set (rule sets,
// lists, trigger and combination rows), found from the parts themselves. The
// tables keep pointers, not names, so grouping builds no text; an explanation
// asks here instead. Built only when something is to be explained.
#ifndef TALVIK_REFDATA_TABLE_NAMES_H_
#define TALVIK_REFDATA_TABLE_NAMES_H_

#include <string>
#include <string_view>
#include <unordered_map>

#include "refdata/reference_data.h"

namespace talvik {

class TableNames {
 public:
  explicit TableNames(const ReferenceData& data);

  // The rule set's name, or "?" for one not of these tables.
  const std::string& ruleSet(const RuleSet* rules) const;
  // The list's name, or "?".
  const std::string& list(const ValueList* list) const;
  // A trigger row as "hierarchy item value #n" (n counts the value's rows from
  // 1), a combination row as "Combination code #n"; "?" for any other row.
  const std::string& row(const TriggerRow* row) const;

  // A rule in words: what it reads, what it looks for and in which list.
  std::string describe(const RuleDef& rule) const;
  // The words of a rule of these tables, worked out once; "?" for any other.
  const std::string& rule(const RuleDef* rule) const;

  // Whether `test` holds for every name these calls give but "?".
  template <typename Test>
  bool everyName(Test test) const {
    for (const auto& entry : names_) {
      if (!test(std::string_view(entry.second))) return false;
    }
    return true;
  }

 private:
  std::unordered_map<const void*, std::string> names_;
};

}  // namespace talvik

#endif  // TALVIK_REFDATA_TABLE_NAMES_H_
