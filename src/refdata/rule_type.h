// RuleType: what a rule of the RuleDefs table tests, and the name each type has
// in the table's Type column (read in any letter case).
#ifndef TALVIK_REFDATA_RULE_TYPE_H_
#define TALVIK_REFDATA_RULE_TYPE_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace talvik {

enum class RuleType : int8_t {
  kDataItemInList = 0,
  kNestedDataItemInList = 1,
  kDgvpInList = 2,
  kNestedDgvpInList = 3,
  kTrue = 4,
  kSumListValues = 5,
  kSumDistinctValues = 6,
  kRelDataItemInList = 7,
  kAllDataItemInList = 8,
  kNextDataItemInList = 9,
};

// Indexed by the type's value.
inline constexpr std::array<std::string_view, 10> kRuleTypeNames = {"DataItemInList",
                                                                    "NestedDataItemInList",
                                                                    "DGVPInList",
                                                                    "NestedDGVPInList",
                                                                    "True",
                                                                    "SumListValues",
                                                                    "SumDistinctValues",
                                                                    "RelDataItemInList",
                                                                    "AllDataItemInList",
                                                                    "NextDataItemInList"};

}  // namespace talvik

#endif  // TALVIK_REFDATA_RULE_TYPE_H_
