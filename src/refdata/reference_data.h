// ReferenceData: the six reference tables (validation lists, valued lists, rule
// sets, trigger tables, procedure combinations and codes) loaded from enciphered
// files and then only read. Pointers it hands out stay valid until the next load.
#ifndef TALVIK_REFDATA_REFERENCE_DATA_H_
#define TALVIK_REFDATA_REFERENCE_DATA_H_

#include <boost/unordered_map.hpp>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/data_item_dictionary.h"
#include "model/item_name.h"
#include "model/text_hash.h"
#include "refdata/code_table.h"
#include "refdata/rule_type.h"

namespace talvik {

template <typename Value>
using TextMap = boost::unordered_map<std::string, Value, TextHash>;
// Code to its value (a rank, a weight...); -1 when the file gives none.
using ValueList = CodeMap<int32_t>;

struct RuleDef {
  // Sets dataItem and what is resolved from it when the rule is loaded, so
  // that evaluation builds and hashes no names: its dictionary kind, the name
  // dataItem + "Old", and the hash of each.
  void setDataItem(std::string name);
  // The names for record lookups. Made on each call rather than kept, because
  // a view kept into dataItem would dangle once the rule is copied or moved.
  HashedItemName dataItemName() const { return HashedItemName(dataItem, dataItemHash); }
  HashedItemName oldDataItemName() const { return HashedItemName(oldDataItem, oldDataItemHash); }

  RuleType type = RuleType::kTrue;
  std::string dataItem;
  const ValueList* list = nullptr;
  int32_t from = 0;
  int32_t to = 0;
  int16_t threshold = 0;
  DataItemKind kind = kNotInDictionary;
  std::string oldDataItem;
  uint32_t dataItemHash = ItemNameHash("");
  uint32_t oldDataItemHash = ItemNameHash("Old");
};

// The rules filed under one rule-set name, in file order; a conjunction.
using RuleSet = std::vector<RuleDef>;

struct TriggerRow {
  std::string hrg;    // the HRG, or the replacement code of a combination
  std::string code2;  // a second code such as "UZ01"; empty for combinations
  const RuleSet* rules = nullptr;
};

// Consecutive trigger rows that share one gate rule set.
struct TriggerGroup {
  const RuleSet* gate = nullptr;
  std::vector<TriggerRow> rows;
};

using TriggerGroups = std::vector<TriggerGroup>;
// Trigger value (a code, an HRG...) to its groups, for one hierarchy and trigger
// item.
using TriggerValueMap = CodeMap<TriggerGroups>;

// Raised when the tables contradict each other (a rule naming a missing list, a
// trigger or combination naming a missing rule set). what() is the loader
// message; detail() says which record names what is missing, for people, and
// ends with "which <Table> does not hold", naming the table that lacks it.
class LoadError : public std::runtime_error {
 public:
  LoadError(const char* message, std::string detail)
      : std::runtime_error(message), detail_(std::move(detail)) {}
  const std::string& detail() const { return detail_; }

 private:
  std::string detail_;
};

class ReferenceData {
 public:
  // The six files, in loading order.
  static const std::vector<std::string>& FileNames();

  // Loads the six files named by directory + file name (no separator is added).
  // Every file is attempted; true only when all six opened. Throws LoadError
  // when the tables are inconsistent; the tables read so far stay as they are.
  bool load(const std::string& directory);

  // The files the last load could not open.
  const std::vector<std::string>& missingFiles() const { return missingFiles_; }

  const CodeSet* validationList(const std::string& name) const;
  const ValueList* list(const std::string& name) const;
  const RuleSet* ruleSet(const std::string& name) const;
  const TriggerValueMap* triggerItems(const std::string& hierarchy, const std::string& item) const;
  const TriggerGroups* triggerGroups(const std::string& hierarchy, const std::string& item,
                                     const std::string& value) const;
  const std::vector<TriggerRow>* combination(const std::string& code) const;
  const std::string* code(const std::string& code) const;

  // While `log` is set, each lookup of a validation list, valued list, rule
  // set or hierarchy's trigger item that finds nothing adds a line naming it
  // and, in parentheses, its table, so that a mode whose preparation failed
  // can be said to lack what it looked for, and one that prepared without a
  // validation list (its check is left out) can be told from a whole set.
  // Null stops it. Lookups stay read-only otherwise.
  void recordMisses(std::vector<std::string>* log) const { missLog_ = log; }

  // Whole tables, for the table tools and tests.
  const TextMap<CodeSet>& validationLists() const { return validationLists_; }
  const TextMap<ValueList>& lists() const { return lists_; }
  const TextMap<RuleSet>& ruleSets() const { return ruleSets_; }
  const TextMap<TextMap<TriggerValueMap>>& triggers() const { return triggers_; }
  const TextMap<std::vector<TriggerRow>>& combinations() const { return combinations_; }
  const TextMap<std::string>& codes() const { return codes_; }

 private:
  bool loadValidationLists(const std::string& path);
  bool loadLists(const std::string& path);
  bool loadRuleDefs(const std::string& path);
  bool loadTriggers(const std::string& path);
  bool loadCombinations(const std::string& path);
  bool loadCodes(const std::string& path);
  void missed(std::string what) const;

  TextMap<CodeSet> validationLists_;
  TextMap<ValueList> lists_;
  TextMap<RuleSet> ruleSets_;
  TextMap<TextMap<TriggerValueMap>> triggers_;
  TextMap<std::vector<TriggerRow>> combinations_;
  TextMap<std::string> codes_;
  std::vector<std::string> missingFiles_;
  mutable std::vector<std::string>* missLog_ = nullptr;
};

}  // namespace talvik

#endif  // TALVIK_REFDATA_REFERENCE_DATA_H_
