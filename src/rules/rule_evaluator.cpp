#include "rules/rule_evaluator.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "model/grouping_trace.h"
#include "model/item_names.h"
#include "rules/rule_trace.h"
#include "rules/trigger_position.h"

namespace talvik {

namespace {

// The 0-based half-open index range of positions From..To (counted from 1)
// that exist in a list of `size` elements.
struct IndexRange {
  IndexRange(const RuleDef& rule, size_t size)
      : begin(rule.from < 1 ? 0 : static_cast<size_t>(rule.from) - 1),
        end(rule.to < 1 ? 0 : std::min(size, static_cast<size_t>(rule.to))) {}
  size_t begin;
  size_t end;
};

const int32_t* ListValue(const ValueList& list, const std::string& code) {
  auto it = list.find(code);
  return it == list.end() ? nullptr : &it->second;
}

bool InList(const ValueList& list, const std::string& code) {
  return list.find(code) != list.end();
}

// Whether an element at a position in From..To is in the rule's list. With
// `dgvpFrom`, the first listed element equal to that record's "DGVP" does not
// count; "DGVP" is read only once a listed element needs the comparison.
bool AnyInList(const StringList& values, const RuleDef& rule, EpisodeRecord* dgvpFrom) {
  const IndexRange range(rule, values.size());
  for (size_t i = range.begin; i < range.end; ++i) {
    if (!InList(*rule.list, values[i])) continue;
    if (dgvpFrom != nullptr && values[i] == dgvpFrom->item(items::kDgvp)) {
      dgvpFrom = nullptr;
      continue;
    }
    return true;
  }
  return false;
}

// The dominant procedure is passed over only in procedure lists.
bool ExcludesDgvp(const RuleDef& rule, bool excludeDgvp) {
  return excludeDgvp && std::string_view(rule.dataItem).starts_with("Procedure");
}

// DataItemInList on the array `name` (the rule's item or its "Old" twin).
bool ArrayInList(EpisodeRecord& record, const RuleDef& rule, HashedItemName name,
                 bool excludeDgvp) {
  const StringList* values = record.findArray(name);
  if (values == nullptr) return false;
  return AnyInList(*values, rule, ExcludesDgvp(rule, excludeDgvp) ? &record : nullptr);
}

bool DataItemInList(EpisodeRecord& record, const RuleDef& rule, bool excludeDgvp) {
  switch (rule.kind) {
    case kSingleItem: {
      const std::string* value = record.findItem(rule.dataItemName());
      return value != nullptr && InList(*rule.list, *value);
    }
    case kListItem:
      return ArrayInList(record, rule, rule.dataItemName(), excludeDgvp);
    default:
      return false;
  }
}

std::optional<int64_t> ListValueSum(const EpisodeRecord& record, const RuleDef& rule) {
  const StringList* values = record.findArray(rule.dataItemName());
  if (values == nullptr) return std::nullopt;
  const IndexRange range(rule, values->size());
  int64_t sum = 0;
  for (size_t i = range.begin; i < range.end; ++i) {
    if (const int32_t* value = ListValue(*rule.list, (*values)[i])) sum += *value;
  }
  return sum;
}

std::optional<int64_t> DistinctValueSum(const EpisodeRecord& record, const RuleDef& rule) {
  const StringList* values = record.findArray(rule.dataItemName());
  if (values == nullptr) return std::nullopt;
  // Equal texts find the same list entry, so distinct entries are distinct texts.
  boost::container::small_vector<const ValueList::value_type*, 16> found;
  const IndexRange range(rule, values->size());
  for (size_t i = range.begin; i < range.end; ++i) {
    auto it = rule.list->find((*values)[i]);
    if (it != rule.list->end()) found.push_back(&*it);
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  int64_t sum = 0;
  for (const auto* entry : found) sum += entry->second;
  return sum;
}

// The sum of a rule of one of the two sum types, whose list is there.
std::optional<int64_t> SumOf(const EpisodeRecord& record, const RuleDef& rule) {
  return rule.type == RuleType::kSumListValues ? ListValueSum(record, rule)
                                               : DistinctValueSum(record, rule);
}

// The array a positional rule reads and the trigger index k in it, or null when
// the current trigger lookup is not about that array.
const StringList* TriggerArray(EpisodeRecord& record, const RuleDef& rule, long long& k) {
  if (rule.kind != kListItem) return nullptr;
  const StringList* values = record.findArray(rule.dataItemName());
  if (values == nullptr) return nullptr;
  if (record.item(items::kGateTriggerField) != rule.dataItem) return nullptr;
  k = TriggerPosition(record);
  return values;
}

// The types that test elements against the rule's list.
bool ReadsList(RuleType type) {
  switch (type) {
    case RuleType::kDataItemInList:
    case RuleType::kNestedDataItemInList:
    case RuleType::kSumListValues:
    case RuleType::kSumDistinctValues:
    case RuleType::kRelDataItemInList:
    case RuleType::kAllDataItemInList:
    case RuleType::kNextDataItemInList:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The sums worked out during one evaluation. Trigger rows often differ only in
// the threshold they compare one sum with (a score of at least 6, at least 5,
// ...), and nothing a sum reads changes while rules are evaluated, so each sum
// is worked out once and then compared with every threshold.
class RuleEvaluator::RuleSums {
 public:
  std::optional<int64_t> of(const EpisodeRecord& record, const RuleDef& rule) {
    for (const Entry& entry : entries_) {
      if (entry.type == rule.type && entry.list == rule.list && entry.from == rule.from &&
          entry.to == rule.to && entry.item == rule.dataItem) {
        return entry.sum;
      }
    }
    const std::optional<int64_t> sum = SumOf(record, rule);
    entries_.push_back({rule.type, rule.list, rule.from, rule.to, rule.dataItem, sum});
    return sum;
  }

 private:
  // What decides a sum: the rule's type, list, positions and data item.
  struct Entry {
    RuleType type;
    const ValueList* list;
    int32_t from;
    int32_t to;
    std::string_view item;  // the rule's dataItem; rules outlive the evaluation
    std::optional<int64_t> sum;
  };
  boost::container::small_vector<Entry, 4> entries_;
};

bool RuleEvaluator::prepare(const ReferenceData& data) {
  approach_ = nullptr;
  site_ = nullptr;
  const ValueList* approach = data.list("Approach");
  if (approach == nullptr) return false;
  const ValueList* site = data.list("Site");
  if (site == nullptr) return false;
  approach_ = approach;
  site_ = site;
  return true;
}

bool RuleEvaluator::evaluate(EpisodeRecord& record, const RuleSet* rules, bool excludeDgvp) const {
  RuleSums sums;
  const bool held = evaluate(record, rules, excludeDgvp, sums);
  if (held && record.trace != nullptr) {
    // No trigger search: nothing was tried before.
    record.trace->fired.search = nullptr;
    record.trace->fired.passed.clear();
    NoteFiredRules(record, nullptr, rules, *this, excludeDgvp);
  }
  return held;
}

bool RuleEvaluator::evaluate(EpisodeRecord& record, const RuleSet* rules, bool excludeDgvp,
                             RuleSums& sums, const RuleDef** failing) const {
  if (rules == nullptr) return false;
  for (const RuleDef& rule : *rules) {
    if (!evaluateRule(record, rule, excludeDgvp, sums)) {
      if (failing != nullptr) *failing = &rule;
      return false;
    }
  }
  return true;
}

bool RuleEvaluator::matchTrigger(EpisodeRecord& record, const TriggerGroups& groups,
                                 TriggerMatch& match, bool excludeDgvp) const {
  match = TriggerMatch();
  RuleSums sums;
  const bool traced = record.trace != nullptr;
  if (traced) NoteTriggerSearch(record, groups, *this, excludeDgvp);
  // For the trace: the rule that did not hold, of each gate and row passed over.
  const RuleDef* failing = nullptr;
  const RuleDef** failed = traced ? &failing : nullptr;
  for (const TriggerGroup& group : groups) {
    if (!evaluate(record, group.gate, excludeDgvp, sums, failed)) {
      if (traced) NoteTriedRow(record, group, nullptr, std::exchange(failing, nullptr));
      continue;
    }
    for (const TriggerRow& row : group.rows) {
      if (evaluate(record, row.rules, excludeDgvp, sums, failed)) {
        match.group = &group;
        match.row = &row;
        if (traced) NoteFiredRules(record, group.gate, row.rules, *this, excludeDgvp);
        return true;
      }
      if (traced) NoteTriedRow(record, group, &row, std::exchange(failing, nullptr));
    }
  }
  return false;
}

bool RuleEvaluator::isApproachOrSite(const std::string& code) const {
  if (code.empty()) return true;
  return (approach_ != nullptr && InList(*approach_, code)) ||
         (site_ != nullptr && InList(*site_, code));
}

bool RuleEvaluator::evaluateRule(EpisodeRecord& record, const RuleDef& rule, bool excludeDgvp,
                                 RuleSums& sums) const {
  if (ReadsList(rule.type) && rule.list == nullptr) return false;
  switch (rule.type) {
    case RuleType::kTrue:
      return true;

    case RuleType::kDataItemInList:
      return DataItemInList(record, rule, excludeDgvp);

    case RuleType::kNestedDataItemInList: {
      // A chain: an element valued 1, then approach or site codes whose distinct
      // values (up to Threshold) are counted until Threshold values are seen.
      const StringList* values = record.findArray(rule.dataItemName());
      if (values == nullptr) return false;
      const std::string* dgvp = excludeDgvp ? &record.item(items::kDgvp) : nullptr;
      boost::container::small_vector<int32_t, 8> seen;
      bool open = false;
      for (size_t i = 0; i < values->size(); ++i) {
        const long long position = static_cast<long long>(i) + 1;
        if (position < rule.from) continue;
        if (position > rule.to) return false;
        const std::string& code = (*values)[i];
        const int32_t* value = ListValue(*rule.list, code);
        if (open) {
          if (!isApproachOrSite(code)) {
            seen.clear();
            open = false;
          } else if (value != nullptr && *value <= rule.threshold) {
            if (std::find(seen.begin(), seen.end(), *value) != seen.end()) {
              seen.clear();
              open = false;
            } else {
              seen.push_back(*value);
            }
          }
        }
        if (!open) {
          if (dgvp != nullptr && code == *dgvp) {
            dgvp = nullptr;
            continue;
          }
          if (value != nullptr && *value == 1) {
            seen.push_back(1);
            open = true;
          }
        }
        if (static_cast<long long>(seen.size()) >= rule.threshold) return true;
      }
      return false;
    }

    case RuleType::kSumListValues:
    case RuleType::kSumDistinctValues: {
      const std::optional<int64_t> sum = sums.of(record, rule);
      return sum && *sum >= rule.threshold;
    }

    case RuleType::kRelDataItemInList: {
      long long k = 0;
      const StringList* values = TriggerArray(record, rule, k);
      if (values == nullptr || k >= static_cast<long long>(values->size())) return false;
      for (size_t i = k < 0 ? 0 : static_cast<size_t>(k) + 1; i < values->size(); ++i) {
        if (!isApproachOrSite((*values)[i])) return false;
        if (InList(*rule.list, (*values)[i])) return true;
      }
      return false;
    }

    case RuleType::kAllDataItemInList:
      if (rule.kind != kListItem) return DataItemInList(record, rule, excludeDgvp);
      return ArrayInList(record, rule, rule.dataItemName(), excludeDgvp) ||
             ArrayInList(record, rule, rule.oldDataItemName(), excludeDgvp);

    case RuleType::kNextDataItemInList: {
      long long k = 0;
      const StringList* values = TriggerArray(record, rule, k);
      if (values == nullptr || k < -1 || k >= static_cast<long long>(values->size()) - 1) {
        return false;
      }
      return InList(*rule.list, (*values)[static_cast<size_t>(k + 1)]);
    }

    default:
      // "DGVPInList", "NestedDGVPInList" and unknown types decide nothing.
      return false;
  }
}

}  // namespace talvik
