/*
 * Flattens the trigger and combination tables into one sorted list, and gathers the rules that
 * decide a row. Each TableRow points into the ReferenceData it was listed from, which must outlive
 * the list unchanged.
 */
#include "host/report/table_rows.h"

#include <algorithm>
#include <tuple>

namespace talvik::host {

std::vector<const RuleDef*> ConditionsOf(const TableRow& row) {
  std::vector<const RuleDef*> rules;
  // The gate's rules come before the row's own; a combination row has no group.
  if (row.group != nullptr && row.group->gate != nullptr) {
    for (const RuleDef& rule : *row.group->gate) rules.push_back(&rule);
  }
  if (row.row->rules != nullptr) {
    for (const RuleDef& rule : *row.row->rules) rules.push_back(&rule);
  }
  return rules;
}

std::vector<TableRow> ListTableRows(const ReferenceData& data, const TableNames& names) {
  std::vector<TableRow> rows;
  for (const auto& [hierarchy, items] : data.triggers()) {
    for (const auto& [item, values] : items) {
      for (const auto& [value, groups] : values) {
        // The number runs on across the groups of one value: groups of 2 and 3 rows give 1 to 5.
        int number = 0;
        for (const TriggerGroup& group : groups) {
          for (const TriggerRow& row : group.rows) {
            rows.push_back({names.row(&row), false, hierarchy, item, std::string(value), ++number,
                            names.ruleSet(row.rules), names.ruleSet(group.gate), row.hrg, &row,
                            &group});
          }
        }
      }
    }
  }
  for (const auto& [code, list] : data.combinations()) {
    int number = 0;
    for (const TriggerRow& row : list) {
      rows.push_back({names.row(&row), true, "", "", code, ++number, names.ruleSet(row.rules), "",
                      row.hrg, &row, nullptr});
    }
  }
  // False sorts before true, so trigger rows precede combination rows; the number comes last and
  // keeps table order within a value.
  std::sort(rows.begin(), rows.end(), [](const TableRow& a, const TableRow& b) {
    return std::tie(a.combination, a.hierarchy, a.item, a.value, a.number) <
           std::tie(b.combination, b.hierarchy, b.item, b.value, b.number);
  });
  return rows;
}

}  // namespace talvik::host
