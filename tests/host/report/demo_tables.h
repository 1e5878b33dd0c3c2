// The demonstration tables with rows added at the ends of their tables, for
// the report's tests of what a table set's own rows make true.
#ifndef TALVIK_TESTS_HOST_REPORT_DEMO_TABLES_H_
#define TALVIK_TESTS_HOST_REPORT_DEMO_TABLES_H_

#include <string>

#include "host/csv/csv_codec.h"
#include "refdata/table_key.h"
#include "refdata/table_layout.h"
#include "refdata/table_reader.h"
#include "support/table_fixture.h"

namespace talvik::host {

// The plain records of a demonstration table, as CSV lines, its header left out.
inline std::string PlainDemoTable(const TableLayout& layout) {
  TableReader reader;
  std::string text;
  if (!reader.open(std::string(TALVIK_DEMO_TABLES) + std::string(layout.fileName), kTableKey,
                   {.skipFirstLine = layout.skipsFirstLine})) {
    return text;
  }
  for (int32_t count; (count = reader.nextRecord()) > 0;) {
    // The blanks that pad the cipher's last block are no record.
    if (!layout.accepts(count)) continue;
    std::string line;
    for (const std::string& field : reader.fields()) {
      if (!line.empty() || &field != &reader.fields()[0]) line += ',';
      AppendCsvCell(line, field, ',');
    }
    text += line + "\n";
  }
  return text;
}

// The demonstration tables with the records of `added` after each table's own.
inline test::PlainTables DemoTablesWith(const test::PlainTables& added) {
  test::PlainTables tables;
  tables.validationLists =
      PlainDemoTable(kTableLayouts[kValidationListsTable]) + added.validationLists;
  tables.lists = PlainDemoTable(kTableLayouts[kListsTable]) + added.lists;
  tables.ruleDefs = PlainDemoTable(kTableLayouts[kRuleDefsTable]) + added.ruleDefs;
  tables.triggers = PlainDemoTable(kTableLayouts[kTriggersTable]) + added.triggers;
  tables.combinations = PlainDemoTable(kTableLayouts[kCombinationTable]) + added.combinations;
  tables.codes = PlainDemoTable(kTableLayouts[kCodeTable]) + added.codes;
  return tables;
}

}  // namespace talvik::host

#endif  // TALVIK_TESTS_HOST_REPORT_DEMO_TABLES_H_
