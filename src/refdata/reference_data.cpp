#include "refdata/reference_data.h"

#include <array>
#include <boost/lexical_cast/try_lexical_convert.hpp>
#include <string_view>

#include "refdata/table_key.h"
#include "refdata/table_layout.h"
#include "refdata/table_reader.h"

namespace talvik {
namespace {

constexpr std::array<std::string_view, 10> kRuleTypeNames = {"DataItemInList",
                                                             "NestedDataItemInList",
                                                             "DGVPInList",
                                                             "NestedDGVPInList",
                                                             "True",
                                                             "SumListValues",
                                                             "SumDistinctValues",
                                                             "RelDataItemInList",
                                                             "AllDataItemInList",
                                                             "NextDataItemInList"};

char UpperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperCase(a[i]) != UpperCase(b[i])) return false;
  }
  return true;
}

// The whole text, in any letter case, names a rule type.
bool ParseRuleType(std::string_view text, RuleType& type) {
  for (size_t i = 0; i < kRuleTypeNames.size(); ++i) {
    if (EqualIgnoringCase(text, kRuleTypeNames[i])) {
      type = static_cast<RuleType>(i);
      return true;
    }
  }
  return false;
}

// A whole decimal integer of that type: an optional sign, digits, nothing else.
template <typename Int>
bool ParseWholeInteger(const std::string& text, Int& value) {
  return !text.empty() && boost::conversion::try_lexical_convert(text, value);
}

bool OpenTable(TableReader& reader, const std::string& path, const TableLayout& layout) {
  return reader.open(path, kTableKey, TableReaderOptions{layout.skipsFirstLine, ',', '"'});
}

// Finds or creates the entry of `key`, remembering the last key so that the
// runs of records sharing a key, as the tables are written, cost one lookup.
template <typename Map>
class RunCache {
 public:
  explicit RunCache(Map& map) : map_(map) {}
  typename Map::mapped_type& at(std::string& key) {
    if (entry_ == nullptr || key != key_) {
      key_ = key;
      entry_ = &map_[std::move(key)];
    }
    return *entry_;
  }

 private:
  Map& map_;
  std::string key_;
  typename Map::mapped_type* entry_ = nullptr;
};

// Rule sets by name, remembering the last one looked up: a gate repeats over
// the rows of its group.
class RuleSetCache {
 public:
  explicit RuleSetCache(const ReferenceData& data) : data_(data) {}
  const RuleSet* find(const std::string& name) {
    if (!looked_ || name != name_) {
      name_ = name;
      set_ = data_.ruleSet(name);
      looked_ = true;
    }
    return set_;
  }

 private:
  const ReferenceData& data_;
  std::string name_;
  const RuleSet* set_ = nullptr;
  bool looked_ = false;
};

const TableLayout& Layout(size_t index) { return kTableLayouts[index]; }

}  // namespace

const std::vector<std::string>& ReferenceData::FileNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> result;
    for (const TableLayout& layout : kTableLayouts) result.emplace_back(layout.fileName);
    return result;
  }();
  return names;
}

bool ReferenceData::load(const std::string& directory) {
  // Emptied together, dependants first, so that no entry is ever left pointing
  // into a table of an earlier load.
  codes_.clear();
  combinations_.clear();
  triggers_.clear();
  ruleSets_.clear();
  lists_.clear();
  validationLists_.clear();
  missingFiles_.clear();
  using Loader = bool (ReferenceData::*)(const std::string&);
  static constexpr std::array<Loader, 6> kLoaders = {
      &ReferenceData::loadValidationLists, &ReferenceData::loadLists,
      &ReferenceData::loadRuleDefs,        &ReferenceData::loadTriggers,
      &ReferenceData::loadCombinations,    &ReferenceData::loadCodes};
  bool allOpened = true;
  for (size_t i = 0; i < kLoaders.size(); ++i) {
    const std::string& fileName = FileNames()[i];
    if (!(this->*kLoaders[i])(directory + fileName)) {
      allOpened = false;
      missingFiles_.push_back(fileName);
    }
  }
  return allOpened;
}

bool ReferenceData::loadValidationLists(const std::string& path) {
  validationLists_.clear();
  const TableLayout& layout = Layout(0);
  TableReader reader;
  if (!OpenTable(reader, path, layout)) return false;
  RunCache<TextMap<CodeSet>> sets(validationLists_);
  while (layout.accepts(reader.nextRecord())) {
    auto fields = reader.fields();
    sets.at(fields[0]).insert(std::move(fields[1]));
  }
  return true;
}

bool ReferenceData::loadLists(const std::string& path) {
  lists_.clear();
  const TableLayout& layout = Layout(1);
  TableReader reader;
  if (!OpenTable(reader, path, layout)) return false;
  RunCache<TextMap<ValueList>> lists(lists_);
  while (layout.accepts(reader.nextRecord())) {
    auto fields = reader.fields();
    int32_t value = -1;
    if (!ParseWholeInteger(fields[2], value)) value = -1;
    lists.at(fields[0]).insert_or_assign(std::move(fields[1]), value);
  }
  return true;
}

bool ReferenceData::loadRuleDefs(const std::string& path) {
  ruleSets_.clear();
  const TableLayout& layout = Layout(2);
  TableReader reader;
  if (!OpenTable(reader, path, layout)) return false;
  RunCache<TextMap<RuleSet>> ruleSets(ruleSets_);
  int64_t record = 0;
  while (layout.accepts(reader.nextRecord())) {
    ++record;
    auto fields = reader.fields();
    if (fields[0].empty()) continue;
    RuleDef rule;
    if (!ParseRuleType(fields[1], rule.type)) continue;
    const std::string& from = fields[3];
    const std::string& to = fields[4];
    const std::string& threshold = fields[5];
    const bool numbersRead = (from.empty() || ParseWholeInteger(from, rule.from)) &&
                             (to.empty() || ParseWholeInteger(to, rule.to)) &&
                             (threshold.empty() || ParseWholeInteger(threshold, rule.threshold));
    if (!numbersRead) {
      rule.from = 1;
      rule.to = 1;
      rule.threshold = 0;
    }
    const std::string& listName = fields[6];
    if (!listName.empty() && listName != "Default") {
      rule.list = list(listName);
      if (rule.list == nullptr) {
        throw LoadError("InputRules - Rule list missing from list database",
                        "RuleDefs record " + std::to_string(record) + " (rule set \"" + fields[0] +
                            "\") names the list \"" + listName + "\", which Lists does not hold");
      }
    }
    rule.dataItem = std::move(fields[2]);
    if (rule.dataItem == "Diagnosis" && listName.find("_CC") != std::string::npos) {
      rule.dataItem = "DiagnosisCC";
    } else if (rule.dataItem == "EpiDur" && to == "4") {
      rule.dataItem = "EpiDurArray";
    }
    rule.kind = KindOf(rule.dataItem);
    rule.oldDataItem = rule.dataItem + "Old";
    ruleSets.at(fields[0]).push_back(std::move(rule));
  }
  return true;
}

bool ReferenceData::loadTriggers(const std::string& path) {
  triggers_.clear();
  const TableLayout& layout = Layout(3);
  TableReader reader;
  if (!OpenTable(reader, path, layout)) return false;
  // Rows come in runs of one hierarchy, item, value and gate; each is looked
  // up only when it changes.
  std::string lastHierarchy;
  std::string lastItem;
  std::string lastValue;
  TriggerValueMap* values = nullptr;
  TriggerGroups* groups = nullptr;
  RuleSetCache gates(*this);
  int64_t record = 0;
  while (layout.accepts(reader.nextRecord())) {
    ++record;
    auto fields = reader.fields();
    if (fields[4].empty()) continue;
    const RuleSet* rules = ruleSet(fields[3]);
    const RuleSet* gate = gates.find(fields[6]);
    if (rules == nullptr || gate == nullptr) {
      throw LoadError("ImportTriggers  - Rule missing from table",
                      "TriggerAndRulesToHrg record " + std::to_string(record) + " (hierarchy \"" +
                          fields[0] + "\") names the rule set \"" +
                          (rules == nullptr ? fields[3] : fields[6]) +
                          "\", which RuleDefs does not hold");
    }
    std::string& hierarchy = fields[0];
    std::string& item = fields[1];
    if (item == "Combination" && (hierarchy.starts_with("Core") || hierarchy.starts_with("URad"))) {
      item = "OPCS";
    }
    if (values == nullptr || hierarchy != lastHierarchy || item != lastItem) {
      lastHierarchy = hierarchy;
      lastItem = item;
      values = &triggers_[std::move(hierarchy)][std::move(item)];
      groups = nullptr;
    }
    if (groups == nullptr || fields[2] != lastValue) {
      lastValue = fields[2];
      groups = &(*values)[std::move(fields[2])];
    }
    if (groups->empty() || groups->back().gate != gate) {
      groups->push_back(TriggerGroup{gate, {}});
    }
    groups->back().rows.push_back(TriggerRow{std::move(fields[4]), std::move(fields[7]), rules});
  }
  return true;
}

bool ReferenceData::loadCombinations(const std::string& path) {
  combinations_.clear();
  const TableLayout& layout = Layout(4);
  TableReader reader;
  if (!OpenTable(reader, path, layout)) return false;
  RunCache<TextMap<std::vector<TriggerRow>>> combinations(combinations_);
  int64_t record = 0;
  while (layout.accepts(reader.nextRecord())) {
    ++record;
    auto fields = reader.fields();
    if (fields[0].empty()) continue;
    const RuleSet* rules = ruleSet(fields[1]);
    if (rules == nullptr) {
      throw LoadError("ImportCombination - Rule missing from table",
                      "Combination record " + std::to_string(record) + " (code \"" + fields[0] +
                          "\") names the rule set \"" + fields[1] +
                          "\", which RuleDefs does not hold");
    }
    combinations.at(fields[0]).push_back(TriggerRow{std::move(fields[2]), std::string(), rules});
  }
  return true;
}

bool ReferenceData::loadCodes(const std::string& path) {
  codes_.clear();
  const TableLayout& layout = Layout(5);
  TableReader reader;
  if (!OpenTable(reader, path, layout)) return false;
  while (layout.accepts(reader.nextRecord())) {
    auto fields = reader.fields();
    if (fields[0] == "HRG6" && fields[2].starts_with("UZ")) {
      codes_.insert_or_assign(std::move(fields[2]), std::move(fields[3]));
    }
  }
  return true;
}

const CodeSet* ReferenceData::validationList(const std::string& name) const {
  auto found = validationLists_.find(name);
  return found == validationLists_.end() ? nullptr : &found->second;
}

const ValueList* ReferenceData::list(const std::string& name) const {
  auto found = lists_.find(name);
  return found == lists_.end() ? nullptr : &found->second;
}

const RuleSet* ReferenceData::ruleSet(const std::string& name) const {
  auto found = ruleSets_.find(name);
  return found == ruleSets_.end() ? nullptr : &found->second;
}

const TriggerValueMap* ReferenceData::triggerItems(const std::string& hierarchy,
                                                   const std::string& item) const {
  auto items = triggers_.find(hierarchy);
  if (items == triggers_.end()) return nullptr;
  auto values = items->second.find(item);
  return values == items->second.end() ? nullptr : &values->second;
}

const TriggerGroups* ReferenceData::triggerGroups(const std::string& hierarchy,
                                                  const std::string& item,
                                                  const std::string& value) const {
  const TriggerValueMap* values = triggerItems(hierarchy, item);
  if (values == nullptr) return nullptr;
  auto groups = values->find(value);
  return groups == values->end() ? nullptr : &groups->second;
}

const std::vector<TriggerRow>* ReferenceData::combination(const std::string& code) const {
  auto found = combinations_.find(code);
  return found == combinations_.end() ? nullptr : &found->second;
}

const std::string* ReferenceData::code(const std::string& code) const {
  auto found = codes_.find(code);
  return found == codes_.end() ? nullptr : &found->second;
}

}  // namespace talvik
