#include "refdata/reference_data.h"

#include <algorithm>

#include <array>
#include <boost/lexical_cast/try_lexical_convert.hpp>
#include <string_view>

#include "model/grouping_codes.h"
#include "refdata/table_key.h"
#include "refdata/table_layout.h"
#include "refdata/table_reader.h"

namespace talvik {
namespace {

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

const TableLayout& Layout(TableIndex index) { return kTableLayouts[index]; }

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
  const TableLayout& layout = Layout(kValidationListsTable);
  TableReader reader;
  if (!OpenTable(reader, path, layout)) return false;
  RunCache<TextMap<CodeSet>> sets(validationLists_);
  while (layout.accepts(reader.nextRecord())) {
    auto fields = reader.fields();
    sets.at(fields[ValidationListsColumn::kList])
        .insert(std::move(fields[ValidationListsColumn::kCode]));
  }
  return true;
}

bool ReferenceData::loadLists(const std::string& path) {
  lists_.clear();
  const TableLayout& layout = Layout(kListsTable);
  TableReader reader;
  if (!OpenTable(reader, path, layout)) return false;
  RunCache<TextMap<ValueList>> lists(lists_);
  while (layout.accepts(reader.nextRecord())) {
    auto fields = reader.fields();
    int32_t value = -1;
    if (!ParseWholeInteger(fields[ListsColumn::kValue], value)) value = -1;
    lists.at(fields[ListsColumn::kList])
        .insert_or_assign(std::move(fields[ListsColumn::kCode]), value);
  }
  return true;
}

bool ReferenceData::loadRuleDefs(const std::string& path) {
  ruleSets_.clear();
  const TableLayout& layout = Layout(kRuleDefsTable);
  TableReader reader;
  if (!OpenTable(reader, path, layout)) return false;
  RunCache<TextMap<RuleSet>> ruleSets(ruleSets_);
  int64_t record = 0;
  while (layout.accepts(reader.nextRecord())) {
    ++record;
    auto fields = reader.fields();
    if (fields[RuleDefsColumn::kRuleSet].empty()) continue;
    RuleDef rule;
    if (!ParseRuleType(fields[RuleDefsColumn::kType], rule.type)) continue;
    const std::string& from = fields[RuleDefsColumn::kFrom];
    const std::string& to = fields[RuleDefsColumn::kTo];
    const std::string& threshold = fields[RuleDefsColumn::kThreshold];
    const bool numbersRead = (from.empty() || ParseWholeInteger(from, rule.from)) &&
                             (to.empty() || ParseWholeInteger(to, rule.to)) &&
                             (threshold.empty() || ParseWholeInteger(threshold, rule.threshold));
    if (!numbersRead) {
      rule.from = 1;
      rule.to = 1;
      rule.threshold = 0;
    }
    const std::string& listName = fields[RuleDefsColumn::kList];
    if (!listName.empty() && listName != "Default") {
      rule.list = list(listName);
      if (rule.list == nullptr) {
        throw LoadError("InputRules - Rule list missing from list database",
                        "RuleDefs record " + std::to_string(record) + " (rule set \"" +
                            fields[RuleDefsColumn::kRuleSet] + "\") names the list \"" + listName +
                            "\", which Lists does not hold");
      }
    }
    rule.dataItem = std::move(fields[RuleDefsColumn::kDataItem]);
    if (rule.dataItem == "Diagnosis" && listName.find("_CC") != std::string::npos) {
      rule.dataItem = "DiagnosisCC";
    } else if (rule.dataItem == "EpiDur" && to == "4") {
      rule.dataItem = "EpiDurArray";
    }
    rule.kind = KindOf(rule.dataItem);
    rule.oldDataItem = rule.dataItem + "Old";
    ruleSets.at(fields[RuleDefsColumn::kRuleSet]).push_back(std::move(rule));
  }
  return true;
}

bool ReferenceData::loadTriggers(const std::string& path) {
  triggers_.clear();
  const TableLayout& layout = Layout(kTriggersTable);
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
    if (fields[TriggersColumn::kHrg].empty()) continue;
    const RuleSet* rules = ruleSet(fields[TriggersColumn::kRuleSet]);
    const RuleSet* gate = gates.find(fields[TriggersColumn::kGateRuleSet]);
    if (rules == nullptr || gate == nullptr) {
      throw LoadError("ImportTriggers  - Rule missing from table",
                      "TriggerAndRulesToHrg record " + std::to_string(record) + " (hierarchy \"" +
                          fields[TriggersColumn::kHierarchy] + "\") names the rule set \"" +
                          (rules == nullptr ? fields[TriggersColumn::kRuleSet]
                                            : fields[TriggersColumn::kGateRuleSet]) +
                          "\", which RuleDefs does not hold");
    }
    std::string& hierarchy = fields[TriggersColumn::kHierarchy];
    std::string& item = fields[TriggersColumn::kTriggerItem];
    if (item == "Combination" && (hierarchy.starts_with("Core") || hierarchy.starts_with("URad"))) {
      item = "OPCS";
    }
    if (values == nullptr || hierarchy != lastHierarchy || item != lastItem) {
      lastHierarchy = hierarchy;
      lastItem = item;
      values = &triggers_[std::move(hierarchy)][std::move(item)];
      groups = nullptr;
    }
    std::string& value = fields[TriggersColumn::kTriggerValue];
    if (groups == nullptr || value != lastValue) {
      lastValue = value;
      groups = &(*values)[std::move(value)];
    }
    if (groups->empty() || groups->back().gate != gate) {
      groups->push_back(TriggerGroup{gate, {}});
    }
    groups->back().rows.push_back(TriggerRow{std::move(fields[TriggersColumn::kHrg]),
                                             std::move(fields[TriggersColumn::kCode2]), rules});
  }
  return true;
}

bool ReferenceData::loadCombinations(const std::string& path) {
  combinations_.clear();
  const TableLayout& layout = Layout(kCombinationTable);
  TableReader reader;
  if (!OpenTable(reader, path, layout)) return false;
  RunCache<TextMap<std::vector<TriggerRow>>> combinations(combinations_);
  int64_t record = 0;
  while (layout.accepts(reader.nextRecord())) {
    ++record;
    auto fields = reader.fields();
    if (fields[CombinationColumn::kCode].empty()) continue;
    const RuleSet* rules = ruleSet(fields[CombinationColumn::kRuleSet]);
    if (rules == nullptr) {
      throw LoadError("ImportCombination - Rule missing from table",
                      "Combination record " + std::to_string(record) + " (code \"" +
                          fields[CombinationColumn::kCode] + "\") names the rule set \"" +
                          fields[CombinationColumn::kRuleSet] + "\", which RuleDefs does not hold");
    }
    combinations.at(fields[CombinationColumn::kCode])
        .push_back(
            TriggerRow{std::move(fields[CombinationColumn::kReplacement]), std::string(), rules});
  }
  return true;
}

bool ReferenceData::loadCodes(const std::string& path) {
  codes_.clear();
  const TableLayout& layout = Layout(kCodeTable);
  TableReader reader;
  if (!OpenTable(reader, path, layout)) return false;
  while (layout.accepts(reader.nextRecord())) {
    auto fields = reader.fields();
    std::string& code = fields[CodeColumn::kCode];
    if (fields[CodeColumn::kType] == "HRG6" && code.starts_with(kErrorCodePrefix)) {
      codes_.insert_or_assign(std::move(code), std::move(fields[CodeColumn::kText]));
    }
  }
  return true;
}

void ReferenceData::missed(std::string what) const {
  if (std::find(missLog_->begin(), missLog_->end(), what) == missLog_->end()) {
    missLog_->push_back(std::move(what));
  }
}

const CodeSet* ReferenceData::validationList(const std::string& name) const {
  // Not recorded as a miss: a validator without its list still prepares.
  auto found = validationLists_.find(name);
  return found == validationLists_.end() ? nullptr : &found->second;
}

const ValueList* ReferenceData::list(const std::string& name) const {
  auto found = lists_.find(name);
  if (found != lists_.end()) return &found->second;
  if (missLog_) missed("list \"" + name + "\" (Lists)");
  return nullptr;
}

const RuleSet* ReferenceData::ruleSet(const std::string& name) const {
  auto found = ruleSets_.find(name);
  if (found != ruleSets_.end()) return &found->second;
  if (missLog_) missed("rule set \"" + name + "\" (RuleDefs)");
  return nullptr;
}

const TriggerValueMap* ReferenceData::triggerItems(const std::string& hierarchy,
                                                   const std::string& item) const {
  auto items = triggers_.find(hierarchy);
  if (items != triggers_.end()) {
    auto values = items->second.find(item);
    if (values != items->second.end()) return &values->second;
  }
  if (missLog_) {
    missed("hierarchy \"" + hierarchy + "\" with trigger item \"" + item +
           "\" (TriggerAndRulesToHrg)");
  }
  return nullptr;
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
