// The six reference tables as files: their names in loading order, the field
// count of their records, whether their first line is a header the reader
// skips, and the position of each column. Shared by the loader and the table
// tools so that the two agree.
#ifndef TALVIK_REFDATA_TABLE_LAYOUT_H_
#define TALVIK_REFDATA_TABLE_LAYOUT_H_

#include <array>
#include <cstddef>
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

// Positions in kTableLayouts, which is the loading order.
enum TableIndex : size_t {
  kValidationListsTable = 0,
  kListsTable = 1,
  kRuleDefsTable = 2,
  kTriggersTable = 3,
  kCombinationTable = 4,
  kCodeTable = 5,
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

// The columns of each table, by position in a record (as the headers name them).
struct ValidationListsColumn {
  enum : size_t { kList = 0, kCode = 1 };
};
struct ListsColumn {
  enum : size_t { kList = 0, kCode = 1, kValue = 2 };
};
struct RuleDefsColumn {
  enum : size_t {
    kRuleSet = 0,
    kType = 1,
    kDataItem = 2,
    kFrom = 3,
    kTo = 4,
    kThreshold = 5,
    kList = 6
  };
};
struct TriggersColumn {
  enum : size_t {
    kHierarchy = 0,
    kTriggerItem = 1,
    kTriggerValue = 2,
    kRuleSet = 3,
    kHrg = 4,
    kDescription = 5,
    kGateRuleSet = 6,
    kCode2 = 7
  };
};
struct CombinationColumn {
  enum : size_t { kCode = 0, kRuleSet = 1, kReplacement = 2 };
};
struct CodeColumn {
  enum : size_t { kType = 0, kUnused = 1, kCode = 2, kText = 3 };
};

}  // namespace talvik

#endif  // TALVIK_REFDATA_TABLE_LAYOUT_H_
