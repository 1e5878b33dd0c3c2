#include "refdata/reference_data.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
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
// Read without a locale, so that a host's global locale with digit grouping
// cannot make "1,000" a number (and no locale is made for each field).
template <typename Int>
bool ParseWholeInteger(std::string_view text, Int& value) {
  const char* first = text.data();
  const char* const last = first + text.size();
  // from_chars takes a minus but no plus, and a plus takes no second sign.
  if (first != last && *first == '+' && ++first != last && *first == '-') return false;
  Int parsed;
  const auto [end, error] = std::from_chars(first, last, parsed);
  if (error != std::errc() || end != last) return false;
  value = parsed;
  return true;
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

// Rule sets by name, remembering the names looked up last in a few slots
// chosen by hash: a gate repeats over the rows of its group, and the rows of
// one hierarchy draw on a small pool of rule sets again and again, so most
// lookups end here instead of in the store's map of every rule set.
class RuleSetCache {
 public:
  explicit RuleSetCache(const ReferenceData& data) : data_(data) {}
  const RuleSet* find(const std::string& name) {
    // The hash's top bits: names that differ only in their last digits, as
    // numbered rule sets do, differ little in its low ones.
    const uint64_t hash = TextHash()(name) * 0x9E3779B97F4A7C15ULL;
    Slot& slot = slots_[hash >> (64 - kSlotBits)];
    if (!slot.used || slot.name != name) {
      slot.name = name;
      slot.set = data_.ruleSet(name);
      slot.used = true;
    }
    return slot.set;
  }

 private:
  static constexpr int kSlotBits = 8;
  static constexpr size_t kSlots = size_t{1} << kSlotBits;
  struct Slot {
    std::string name;
    const RuleSet* set = nullptr;
    bool used = false;
  };
  const ReferenceData& data_;
  std::array<Slot, kSlots> slots_;
};

// The consecutive elements bound for one vector, appended to it at once with
// the room they need. The tables give the rules of a rule set and the rows of
// a trigger group or a combination as one run; added one by one, each vector
// would be reallocated as it grows and keep spare room, in every set.
template <typename Element>
class AppendRun {
 public:
  // Adds an element for `target`, ending the run of another vector first. A
  // target must not move while its run is open.
  void add(std::vector<Element>& target, Element&& element) {
    if (&target != target_) {
      end();
      target_ = &target;
    }
    elements_.push_back(std::move(element));
  }
  // Appends the open run to its target.
  void end() {
    if (target_ == nullptr) return;
    target_->reserve(target_->size() + elements_.size());
    std::move(elements_.begin(), elements_.end(), std::back_inserter(*target_));
    elements_.clear();
    target_ = nullptr;
  }

 private:
  std::vector<Element>* target_ = nullptr;
  std::vector<Element> elements_;
};

const TableLayout& Layout(TableIndex index) { return kTableLayouts[index]; }

}  // namespace

void RuleDef::setDataItem(std::string name) {
  dataItem = std::move(name);
  kind = KindOf(dataItem);
  oldDataItem = dataItem + "Old";
  dataItemHash = ItemNameHash(dataItem);
  oldDataItemHash = ItemNameHash(oldDataItem);
}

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
  AppendRun<RuleDef> run;  // the map's entries never move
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
        run.end();
        throw LoadError("InputRules - Rule list missing from list database",
                        "RuleDefs record " + std::to_string(record) + " (rule set \"" +
                            fields[RuleDefsColumn::kRuleSet] + "\") names the list \"" + listName +
                            "\", which Lists does not hold");
      }
    }
    std::string& dataItem = fields[RuleDefsColumn::kDataItem];
    if (dataItem == "Diagnosis" && listName.find("_CC") != std::string::npos) {
      dataItem = "DiagnosisCC";
    } else if (dataItem == "EpiDur" && to == "4") {
      dataItem = "EpiDurArray";
    }
    rule.setDataItem(std::move(dataItem));
    run.add(ruleSets.at(fields[RuleDefsColumn::kRuleSet]), std::move(rule));
  }
  run.end();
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
  RuleSetCache ruleSets(*this);
  AppendRun<TriggerRow> run;
  int64_t record = 0;
  while (layout.accepts(reader.nextRecord())) {
    ++record;
    auto fields = reader.fields();
    if (fields[TriggersColumn::kHrg].empty()) continue;
    const RuleSet* rules = ruleSets.find(fields[TriggersColumn::kRuleSet]);
    const RuleSet* gate = ruleSets.find(fields[TriggersColumn::kGateRuleSet]);
    if (rules == nullptr || gate == nullptr) {
      run.end();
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
      run.end();
      lastHierarchy = hierarchy;
      lastItem = item;
      values = &triggers_[std::move(hierarchy)][std::move(item)];
      groups = nullptr;
    }
    std::string& value = fields[TriggersColumn::kTriggerValue];
    if (groups == nullptr || value != lastValue) {
      // A new value may move the groups of the others.
      run.end();
      lastValue = value;
      groups = &(*values)[std::move(value)];
    }
    if (groups->empty() || groups->back().gate != gate) {
      run.end();  // the new group may move the ones before it
      groups->push_back(TriggerGroup{gate, {}});
    }
    run.add(groups->back().rows, TriggerRow{std::move(fields[TriggersColumn::kHrg]),
                                            std::move(fields[TriggersColumn::kCode2]), rules});
  }
  run.end();
  return true;
}

bool ReferenceData::loadCombinations(const std::string& path) {
  combinations_.clear();
  const TableLayout& layout = Layout(kCombinationTable);
  TableReader reader;
  if (!OpenTable(reader, path, layout)) return false;
  RunCache<TextMap<std::vector<TriggerRow>>> combinations(combinations_);
  RuleSetCache ruleSets(*this);
  AppendRun<TriggerRow> run;  // the map's entries never move
  int64_t record = 0;
  while (layout.accepts(reader.nextRecord())) {
    ++record;
    auto fields = reader.fields();
    if (fields[CombinationColumn::kCode].empty()) continue;
    const RuleSet* rules = ruleSets.find(fields[CombinationColumn::kRuleSet]);
    if (rules == nullptr) {
      run.end();
      throw LoadError("ImportCombination - Rule missing from table",
                      "Combination record " + std::to_string(record) + " (code \"" +
                          fields[CombinationColumn::kCode] + "\") names the rule set \"" +
                          fields[CombinationColumn::kRuleSet] + "\", which RuleDefs does not hold");
    }
    run.add(combinations.at(fields[CombinationColumn::kCode]),
            TriggerRow{std::move(fields[CombinationColumn::kReplacement]), std::string(), rules});
  }
  run.end();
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
  auto found = validationLists_.find(name);
  if (found != validationLists_.end()) return &found->second;
  if (missLog_) missed("validation list \"" + name + "\" (ValidationLists)");
  return nullptr;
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
