#include "host/report/row_reachability.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "host/csv/csv_codec.h"
#include "model/data_item_dictionary.h"
#include "model/grouping_codes.h"
#include "plugin/processor.h"
#include "refdata/table_key.h"
#include "refdata/table_layout.h"
#include "refdata/table_reader.h"
#include "refdata/table_writer.h"

namespace talvik::host {

namespace {

// The trigger item the rows of the item checked are moved to.
constexpr std::string_view kUnreadItem = "(unread)";

bool ReadsList(RuleType type) {
  return type != RuleType::kTrue && type != RuleType::kDgvpInList &&
         type != RuleType::kNestedDgvpInList;
}

// Whether `rule` holds whenever `given` does.
bool Follows(const RuleDef& rule, const RuleDef& given) {
  if (rule.type == RuleType::kTrue) return true;
  if (rule.type != given.type || rule.dataItem != given.dataItem || rule.list != given.list) {
    return false;
  }
  switch (rule.type) {
    case RuleType::kSumListValues:
    case RuleType::kSumDistinctValues:
      return rule.from == given.from && rule.to == given.to && given.threshold >= rule.threshold;
    case RuleType::kDataItemInList:
    case RuleType::kAllDataItemInList:
      // A single item has no positions; a list's narrower range is found in a wider one.
      return rule.kind != kListItem || (given.from >= rule.from && given.to <= rule.to);
    default:
      return rule.from == given.from && rule.to == given.to && rule.threshold == given.threshold;
  }
}

bool Shadows(const TableRow& earlier, const TableRow& row) {
  const std::vector<const RuleDef*> given = ConditionsOf(row);
  for (const RuleDef* rule : ConditionsOf(earlier)) {
    if (std::none_of(given.begin(), given.end(),
                     [rule](const RuleDef* g) { return Follows(*rule, *g); })) {
      return false;
    }
  }
  return true;
}

// The largest sum a sum rule can reach in the positions it reads.
int64_t LargestSum(const RuleDef& rule) {
  const int64_t positions = std::max<int64_t>(0, static_cast<int64_t>(rule.to) - rule.from + 1);
  std::vector<int64_t> values;
  for (const auto& entry : *rule.list) {
    if (entry.second > 0) values.push_back(entry.second);
  }
  std::sort(values.rbegin(), values.rend());
  if (rule.type == RuleType::kSumListValues) {
    return values.empty() ? 0 : values.front() * positions;
  }
  int64_t sum = 0;
  for (size_t i = 0; i < values.size() && static_cast<int64_t>(i) < positions; ++i) {
    sum += values[i];
  }
  return sum;
}

// The trigger table as plain text with the rows the loader files under one
// hierarchy and item moved to an item no step reads, so that the hierarchy
// stays (a step may pass over a missing hierarchy without a word): those that
// name the item, and those of the hierarchy whose item the loader files under
// another name (`loaded` holds the names it files under).
std::string TriggersWithItemUnread(const std::string& prefix, const std::string& hierarchy,
                                   const std::string& item,
                                   const TextMap<TriggerValueMap>& loaded) {
  const TableLayout& layout = kTableLayouts[kTriggersTable];
  TableReader reader;
  std::string text(layout.header);
  text += '\n';
  if (!reader.open(prefix + std::string(layout.fileName), kTableKey, {.skipFirstLine = true})) {
    return text;
  }
  for (int32_t count; (count = reader.nextRecord()) > 0;) {
    // The blanks that pad the cipher's last block are no record.
    if (!layout.accepts(count)) continue;
    const auto fields = reader.fields();
    if (fields.size() > TriggersColumn::kTriggerItem &&
        fields[TriggersColumn::kHierarchy] == hierarchy &&
        (fields[TriggersColumn::kTriggerItem] == item ||
         loaded.find(fields[TriggersColumn::kTriggerItem]) == loaded.end())) {
      fields[TriggersColumn::kTriggerItem] = kUnreadItem;
    }
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) line += ',';
      AppendCsvCell(line, fields[i], ',');
    }
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace

std::string WhyRuleCannotHold(const RuleDef& rule, const TableNames& names) {
  const std::string what =
      std::string(kRuleTypeNames[static_cast<size_t>(rule.type)]) + " on " + rule.dataItem;
  switch (rule.type) {
    case RuleType::kTrue:
      return {};
    case RuleType::kDgvpInList:
    case RuleType::kNestedDgvpInList:
      return what + ": the grouper decides nothing by this type, which never holds";
    default:
      break;
  }
  if (ReadsList(rule.type) && rule.list == nullptr) return what + ": it names no list";
  const DataItemKind kind = KindOf(rule.dataItem);
  if (kind == kNotInDictionary) return what + ": " + rule.dataItem + " is no data item";
  const bool readsPositions =
      rule.type != RuleType::kDataItemInList && rule.type != RuleType::kAllDataItemInList;
  if (kind != kListItem && readsPositions) {
    return what + ": " + rule.dataItem + " is a single item, and this type reads a list";
  }
  const bool ranged =
      rule.type == RuleType::kSumListValues || rule.type == RuleType::kSumDistinctValues ||
      (kind == kListItem && !readsPositions) || rule.type == RuleType::kNestedDataItemInList;
  if (ranged && (rule.to < 1 || rule.from > rule.to)) {
    return what + ": positions " + std::to_string(rule.from) + " to " + std::to_string(rule.to) +
           " hold nothing";
  }
  if (rule.type == RuleType::kSumListValues || rule.type == RuleType::kSumDistinctValues) {
    const int64_t largest = LargestSum(rule);
    if (largest < rule.threshold) {
      return what + ": the values of " + names.list(rule.list) + " in positions " +
             std::to_string(rule.from) + " to " + std::to_string(rule.to) + " add up to at most " +
             std::to_string(largest) + ", below " + std::to_string(rule.threshold);
    }
  }
  return {};
}

std::vector<std::pair<std::string, std::string>> UnreferencedTriggers(const ReferenceData& data,
                                                                      const std::string& prefix) {
  std::vector<std::pair<std::string, std::string>> unreferenced;
  std::string pattern =
      (std::filesystem::temp_directory_path() / "talvik-triggers-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return unreferenced;
  const std::string copy = pattern + "/";
  std::error_code failed;
  for (const TableLayout& layout : kTableLayouts) {
    if (layout.name == kTableLayouts[kTriggersTable].name) continue;
    std::filesystem::copy_file(prefix + std::string(layout.fileName),
                               copy + std::string(layout.fileName), failed);
  }
  for (const auto& [hierarchy, items] : data.triggers()) {
    for (const auto& [item, values] : items) {
      const std::string file = copy + std::string(kTableLayouts[kTriggersTable].fileName);
      if (failed || !WriteTableFile(file, TriggersWithItemUnread(prefix, hierarchy, item, items),
                                    kTableKey)) {
        continue;
      }
      // Proof only when the copy lacks just those rows and every mode prepared
      // without missing them (a mode that failed on something else might not
      // have come to look).
      ReferenceData without;
      try {
        if (!without.load(copy) || without.triggerItems(hierarchy, item) != nullptr) continue;
      } catch (const LoadError&) {
        continue;
      }
      Processor processor;
      processor.Prepare(copy.c_str());
      const PrepareReport& report = processor.lastPrepare();
      if (!report.loaded || !report.failedModes.empty()) continue;
      const std::string missed =
          "hierarchy \"" + hierarchy + "\" with trigger item \"" + item + "\"";
      bool looked = false;
      for (const std::vector<std::string>& mode : report.incompleteModeMisses) {
        for (const std::string& miss : mode) looked = looked || miss.starts_with(missed);
      }
      if (!looked) unreferenced.emplace_back(hierarchy, item);
    }
  }
  std::filesystem::remove_all(pattern, failed);
  std::sort(unreferenced.begin(), unreferenced.end());
  return unreferenced;
}

UnreachableRows FindUnreachableRows(const ReferenceData& data, const TableNames& names,
                                    const std::vector<TableRow>& rows, const std::string& prefix) {
  UnreachableRows unreachable;
  std::set<std::pair<std::string, std::string>> unreferenced;
  for (const auto& pair : UnreferencedTriggers(data, prefix)) unreferenced.insert(pair);
  // What a grouping can give as an HRG: the rows' HRGs and second codes, and
  // the error HRG. A hierarchy keyed by an HRG ("HRG7") is read with one.
  std::vector<std::string_view> given = {kErrorHrg};
  for (const TableRow& row : rows) {
    given.push_back(row.hrg);
    if (!row.row->code2.empty()) given.push_back(row.row->code2);
  }
  auto givenAnywhere = [&given](const std::string& value) {
    return std::any_of(given.begin(), given.end(),
                       [&value](std::string_view hrg) { return hrg.starts_with(value); });
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const TableRow& row = rows[i];
    if (!row.combination && row.item.starts_with("HRG") && !givenAnywhere(row.value)) {
      unreachable.emplace(row.name, std::string(kUnreferencedReason) + ": " + row.hierarchy +
                                        " is read by HRG, and no row of the tables gives " +
                                        row.value);
      continue;
    }
    if (!row.combination && unreferenced.contains({row.hierarchy, row.item})) {
      unreachable.emplace(row.name, std::string(kUnreferencedReason) +
                                        ": no grouping step reads hierarchy " + row.hierarchy +
                                        " by trigger item " + row.item);
      continue;
    }
    std::string cannot;
    for (const RuleDef* rule : ConditionsOf(row)) {
      cannot = WhyRuleCannotHold(*rule, names);
      if (!cannot.empty()) break;
    }
    if (!cannot.empty()) {
      unreachable.emplace(row.name, std::string(kCannotHoldReason) + ": " + cannot);
      continue;
    }
    // The rows of one value come together, in order, before the row.
    for (size_t j = i; j-- > 0;) {
      const TableRow& earlier = rows[j];
      if (earlier.combination != row.combination || earlier.hierarchy != row.hierarchy ||
          earlier.item != row.item || earlier.value != row.value) {
        break;
      }
      if (!unreachable.contains(earlier.name) && Shadows(earlier, row)) {
        unreachable.emplace(row.name, std::string(kShadowedReason) + ": " + earlier.name +
                                          " holds whenever this row does");
        break;
      }
    }
  }
  return unreachable;
}

}  // namespace talvik::host
