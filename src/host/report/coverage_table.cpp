/*
 * Joins the row list with the fired counts and the unreachable reasons, both looked up by row
 * name, into sums per part or CSV lines. The row list drives both functions, so a fired name that
 * no row carries appears in neither result. Nothing is sorted here: output follows the order of
 * the rows.
 */
#include "host/report/coverage_table.h"

#include "host/csv/csv_codec.h"

namespace talvik::host {

namespace {

std::string PartOf(const TableRow& row) {
  return row.combination ? std::string("Combination") : row.hierarchy + " " + row.item;
}

}  // namespace

std::vector<CoveragePart> CoverageParts(const std::vector<TableRow>& rows, const FiredRows& fired,
                                        const UnreachableRows& unreachable) {
  std::vector<CoveragePart> parts;
  for (const TableRow& row : rows) {
    const std::string part = PartOf(row);
    // Compares with the last part alone, so rows of a part must be adjacent: A, A, B gives two
    // parts, A, B, A three.
    if (parts.empty() || parts.back().part != part) parts.push_back({part});
    CoveragePart& counts = parts.back();
    ++counts.rows;
    auto it = fired.rows().find(row.name);
    // Fired wins over unreachable, so no row is in both counts.
    if (it != fired.rows().end() && it->second.count > 0) {
      ++counts.fired;
    } else if (unreachable.contains(row.name)) {
      ++counts.unreachable;
    }
  }
  return parts;
}

void WriteCoverageCsv(std::ostream& out, const std::vector<TableRow>& rows, const FiredRows& fired,
                      const UnreachableRows& unreachable) {
  out << "Table,Hierarchy,TriggerItem,TriggerValue,Number,Row,RuleSet,GateRuleSet,HRG,Fired,"
         "FirstSpell,Unreachable\n";
  std::string line;
  for (const TableRow& row : rows) {
    line.clear();
    auto cell = [&line](std::string_view text) {
      // An empty line marks the first cell; this works because the table name written first is not
      // empty.
      if (!line.empty()) line += ',';
      AppendCsvCell(line, text, ',');
    };
    cell(row.combination ? "Combination" : "TriggerAndRulesToHrg");
    cell(row.hierarchy);
    cell(row.item);
    cell(row.value);
    cell(std::to_string(row.number));
    cell(row.name);
    cell(row.ruleSet);
    cell(row.gate);
    cell(row.hrg);
    auto it = fired.rows().find(row.name);
    cell(std::to_string(it == fired.rows().end() ? 0 : it->second.count));
    cell(it == fired.rows().end() ? std::string_view() : std::string_view(it->second.firstSpell));
    auto reason = unreachable.find(row.name);
    cell(reason == unreachable.end() ? std::string_view() : std::string_view(reason->second));
    out << line << '\n';
  }
}

}  // namespace talvik::host
