/*
 * Turns the addresses of lists, rule sets, rules and rows into readable text for explanations. The
 * constructor walks the loaded tables once and files a name under each part's address, and the
 * lookups then only search that map. The keys are addresses inside the ReferenceData, so an
 * instance must be built anew after another load.
 */
#include "refdata/table_names.h"

namespace talvik {

namespace {

// Has static storage because the lookups return it by reference.
const std::string kUnknown = "?";

// " (positions from-to)" when the rule reads only part of a list item.
std::string Positions(const RuleDef& rule) {
  // Bounds of 1 or less and 99 or more count as the whole item, so 1-99 adds nothing while 1-3
  // gives " (positions 1-3)".
  if (rule.kind != kListItem || (rule.from <= 1 && rule.to >= 99)) return {};
  return " (positions " + std::to_string(rule.from) + "-" + std::to_string(rule.to) + ")";
}

}  // namespace

TableNames::TableNames(const ReferenceData& data) {
  // Lists go in before the rules: describe() finds a rule's list name in names_, and would write
  // "?" for it otherwise.
  for (const auto& [name, values] : data.lists()) names_.emplace(&values, name);
  for (const auto& [name, rules] : data.ruleSets()) {
    names_.emplace(&rules, name);
    for (const RuleDef& rule : rules) names_.emplace(&rule, describe(rule));
  }
  for (const auto& [hierarchy, items] : data.triggers()) {
    for (const auto& [item, values] : items) {
      for (const auto& [value, groups] : values) {
        // Declared outside the group loop so that numbering runs on across gates: groups of 2 and
        // 3 rows give #1 to #5.
        size_t number = 0;
        for (const TriggerGroup& group : groups) {
          for (const TriggerRow& row : group.rows) {
            names_.emplace(&row, hierarchy + " " + item + " " + std::string(value) + " #" +
                                     std::to_string(++number));
          }
        }
      }
    }
  }
  for (const auto& [code, rows] : data.combinations()) {
    size_t number = 0;
    for (const TriggerRow& row : rows) {
      names_.emplace(&row, "Combination " + code + " #" + std::to_string(++number));
    }
  }
}

const std::string& TableNames::ruleSet(const RuleSet* rules) const {
  // A null pointer also ends as "?", since only addresses of existing objects are filed.
  auto it = names_.find(rules);
  return it == names_.end() ? kUnknown : it->second;
}

const std::string& TableNames::list(const ValueList* list) const {
  auto it = names_.find(list);
  return it == names_.end() ? kUnknown : it->second;
}

const std::string& TableNames::rule(const RuleDef* rule) const {
  auto it = names_.find(rule);
  return it == names_.end() ? kUnknown : it->second;
}

const std::string& TableNames::row(const TriggerRow* row) const {
  auto it = names_.find(row);
  return it == names_.end() ? kUnknown : it->second;
}

std::string TableNames::describe(const RuleDef& rule) const {
  const std::string item = rule.dataItem + Positions(rule);
  // The list's name, not the rule's from position; "?" when the rule has no list.
  const std::string& from = list(rule.list);
  const std::string threshold = std::to_string(rule.threshold);
  switch (rule.type) {
    case RuleType::kTrue:
      return "always holds";
    case RuleType::kDataItemInList:
      return item + " has a code of " + from;
    case RuleType::kNestedDataItemInList:
      return item + " has a code of " + from + " followed by approach or site codes, " + threshold +
             " in all";
    case RuleType::kDgvpInList:
      return "the dominant procedure is in " + from;
    case RuleType::kNestedDgvpInList:
      return "the dominant procedure chain is in " + from;
    case RuleType::kSumListValues:
      return "the values in " + from + " of " + item + " add up to at least " + threshold;
    case RuleType::kSumDistinctValues:
      return "the distinct values in " + from + " of " + item + " add up to at least " + threshold;
    case RuleType::kRelDataItemInList:
      // Uses the bare dataItem, so no positions are shown even if the rule sets them.
      return "a code of " + from + " follows the trigger in " + rule.dataItem;
    case RuleType::kAllDataItemInList:
      return item + ", as grouped or as received, has a code of " + from;
    case RuleType::kNextDataItemInList:
      return "the code after the trigger in " + rule.dataItem + " is in " + from;
  }
  // Reached only by a type value outside the enumerators above.
  return item;
}

}  // namespace talvik
