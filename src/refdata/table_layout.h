// The six reference tables as files: their names in loading order, the field
// count of their records and whether their first line is a header the reader
// skips. Shared by the loader and the table tools so that the two agree.
#ifndef TALVIK_REFDATA_TABLE_LAYOUT_H_
#define TALVIK_REFDATA_TABLE_LAYOUT_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace talvik {

struct TableLayout {
  std::string_view name;      // "Lists"
  std::string_view fileName;  // "Lists.csv.enc"
  int32_t fieldCount;         // a record of another count ends the table...
  bool moreFieldsAllowed;     // ...unless it has more fields and this is set
  bool skipsFirstLine;
  std::string_view header;  // the column names

  bool accepts(int32_t count) const {
    return count == fieldCount || (moreFieldsAllowed && count > fieldCount);
  }
};

inline constexpr std::array<TableLayout, 6> kTableLayouts = {{
    {"ValidationLists", "ValidationLists.csv.enc", 2, false, false, "List,Code"},
    {"Lists", "Lists.csv.enc", 3, false, false, "List,Code,Value"},
    {"RuleDefs", "RuleDefs.csv.enc", 7, false, false,
     "RuleSet,Type,DataItem,From,To,Threshold,List"},
    {"TriggerAndRulesToHrg", "TriggerAndRulesToHrg.csv.enc", 8, true, true,
     "Hierarchy,TriggerItem,TriggerValue,RuleSet,HRG,Description,GateRuleSet,Code2"},
    {"Combination", "Combination.csv.enc", 3, false, true, "Code,RuleSet,Replacement"},
    {"Code", "Code.csv.enc", 4, false, false, "Type,Unused,Code,Text"},
}};

}  // namespace talvik

#endif  // TALVIK_REFDATA_TABLE_LAYOUT_H_
