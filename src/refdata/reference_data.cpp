#include "refdata/reference_data.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>
#include <iterator>
#include <string_view>
#include <tuple>
#include <utility>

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
// lookups end here instead of in the store's map of every rule set (a load in
// prepare_bench looked that map up 649 K times without the cache, 102 K with
// it).
class RuleSetCache {
 public:
  explicit RuleSetCache(const ReferenceData& data) : data_(data) {}
  const RuleSet* find(const std::string& name) {
    // The spread hash's top bits, which every bit of the hash reaches: numbered
    // rule sets differ only in their last digits.
    Slot& slot = slots_[SpreadWord(HashText(name)) >> (64 - kSlotBits)];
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
//
// A run is named by a key, and `findTarget` finds its vector from the key only
// when the run ends: when an element of another key comes, or when the run goes
// out of scope, whether the table was read to its end or a LoadError stopped
// it. So no vector is held while the loader adds to the tables, which may move
// it (a new trigger group moves the ones before it), and no run is left open.
template <typename Key, typename Element, typename FindTarget>
class AppendRun {
 public:
  explicit AppendRun(FindTarget findTarget) : findTarget_(std::move(findTarget)) {}
  AppendRun(const AppendRun&) = delete;
  AppendRun& operator=(const AppendRun&) = delete;
  // May throw (the run's vector and its room are allocated here), except while
  // an error is already on its way out, which it leaves to go on.
  ~AppendRun() noexcept(false) {
    if (std::uncaught_exceptions() == uncaughtBefore_) {
      end();
      return;
    }
    try {
      end();
    } catch (...) {
    }
  }

  // Adds an element to the run of `key` (anything that compares with and
  // assigns to a Key), ending the run of another key first.
  template <typename KeyLike>
  void add(const KeyLike& key, Element&& element) {
    if (elements_.empty() || !(key_ == key)) {
      end();
      key_ = key;
    }
    elements_.push_back(std::move(element));
  }

 private:
  void end() {
    if (elements_.empty()) return;
    std::vector<Element>& target = findTarget_(std::as_const(key_));
    target.reserve(target.size() + elements_.size());
    std::move(elements_.begin(), elements_.end(), std::back_inserter(target));
    elements_.clear();
  }

  FindTarget findTarget_;
  Key key_{};
  std::vector<Element> elements_;
  int uncaughtBefore_ = std::uncaught_exceptions();
};

// Where the runs of each table go, found anew as each run ends.
struct RuleSetOf {
  TextMap<RuleSet>& ruleSets;
  RuleSet& operator()(const std::string& name) const { return ruleSets[name]; }
};

struct CombinationOf {
  TextMap<std::vector<TriggerRow>>& combinations;
  std::vector<TriggerRow>& operator()(const std::string& code) const { return combinations[code]; }
};

// The hierarchy, trigger item, trigger value and gate of a run of trigger rows;
// a TriggerGroupName views the same of one row.
using TriggerGroupKey = std::tuple<std::string, std::string, std::string, const RuleSet*>;
using TriggerGroupName =
    std::tuple<std::string_view, std::string_view, std::string_view, const RuleSet*>;

// The group the run goes to: the last of its value's groups when that one has
// the run's gate, else a new one, so each group holds consecutive rows of one
// gate.
struct TriggerGroupOf {
  TextMap<TextMap<TriggerValueMap>>& triggers;
  std::vector<TriggerRow>& operator()(const TriggerGroupKey& key) const {
    const auto& [hierarchy, item, value, gate] = key;
    TriggerGroups& groups = triggers[hierarchy][item][value];
    if (groups.empty() || groups.back().gate != gate) groups.push_back(TriggerGroup{gate, {}});
    return groups.back().rows;
  }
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
  AppendRun<std::string, RuleDef, RuleSetOf> run{RuleSetOf{ruleSets_}};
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
    std::string& dataItem = fields[RuleDefsColumn::kDataItem];
    if (dataItem == "Diagnosis" && listName.find("_CC") != std::string::npos) {
      dataItem = "DiagnosisCC";
    } else if (dataItem == "EpiDur" && to == "4") {
      dataItem = "EpiDurArray";
    }
    rule.setDataItem(std::move(dataItem));
    run.add(fields[RuleDefsColumn::kRuleSet], std::move(rule));
  }
  return true;
}

bool ReferenceData::loadTriggers(const std::string& path) {
  triggers_.clear();
  const TableLayout& layout = Layout(kTriggersTable);
  TableReader reader;
  if (!OpenTable(reader, path, layout)) return false;
  RuleSetCache ruleSets(*this);
  AppendRun<TriggerGroupKey, TriggerRow, TriggerGroupOf> run{TriggerGroupOf{triggers_}};
  int64_t record = 0;
  while (layout.accepts(reader.nextRecord())) {
    ++record;
    auto fields = reader.fields();
    if (fields[TriggersColumn::kHrg].empty()) continue;
    const RuleSet* rules = ruleSets.find(fields[TriggersColumn::kRuleSet]);
    const RuleSet* gate = ruleSets.find(fields[TriggersColumn::kGateRuleSet]);
    if (rules == nullptr || gate == nullptr) {
      throw LoadError("ImportTriggers  - Rule missing from table",
                      "TriggerAndRulesToHrg record " + std::to_string(record) + " (hierarchy \"" +
                          fields[TriggersColumn::kHierarchy] + "\") names the rule set \"" +
                          (rules == nullptr ? fields[TriggersColumn::kRuleSet]
                                            : fields[TriggersColumn::kGateRuleSet]) +
                          "\", which RuleDefs does not hold");
    }
    const std::string& hierarchy = fields[TriggersColumn::kHierarchy];
    std::string& item = fields[TriggersColumn::kTriggerItem];
    if (item == "Combination" && (hierarchy.starts_with("Core") || hierarchy.starts_with("URad"))) {
      item = "OPCS";
    }
    // Rows come in runs of one hierarchy, item, value and gate.
    run.add(TriggerGroupName(hierarchy, item, fields[TriggersColumn::kTriggerValue], gate),
            TriggerRow{std::move(fields[TriggersColumn::kHrg]),
                       std::move(fields[TriggersColumn::kCode2]), rules});
  }
  return true;
}

bool ReferenceData::loadCombinations(const std::string& path) {
  combinations_.clear();
  const TableLayout& layout = Layout(kCombinationTable);
  TableReader reader;
  if (!OpenTable(reader, path, layout)) return false;
  RuleSetCache ruleSets(*this);
  AppendRun<std::string, TriggerRow, CombinationOf> run{CombinationOf{combinations_}};
  int64_t record = 0;
  while (layout.accepts(reader.nextRecord())) {
    ++record;
    auto fields = reader.fields();
    if (fields[CombinationColumn::kCode].empty()) continue;
    const RuleSet* rules = ruleSets.find(fields[CombinationColumn::kRuleSet]);
    if (rules == nullptr) {
      throw LoadError("ImportCombination - Rule missing from table",
                      "Combination record " + std::to_string(record) + " (code \"" +
                          fields[CombinationColumn::kCode] + "\") names the rule set \"" +
                          fields[CombinationColumn::kRuleSet] + "\", which RuleDefs does not hold");
    }
    run.add(fields[CombinationColumn::kCode],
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
