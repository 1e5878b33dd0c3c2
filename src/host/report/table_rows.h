// TableRows: every row of a table set that can fire, as people name it in an
// explanation: each row of the trigger table ("Core1 ICD K358 #3", the
// third row for K358 in Core1 by ICD) and of the combination table
// ("Combination H011 #1"), with what it says: its trigger, its rule sets and
// its HRG (or replacement code). For coverage and the test generator.
#ifndef TALVIK_HOST_REPORT_TABLE_ROWS_H_
#define TALVIK_HOST_REPORT_TABLE_ROWS_H_

#include <string>
#include <vector>

#include "refdata/reference_data.h"
#include "refdata/table_names.h"

namespace talvik::host {

struct TableRow {
  std::string name;          // as explanations name it
  bool combination = false;  // a row of the combination table, else of the trigger table
  std::string hierarchy;     // empty for a combination row
  std::string item;          // the trigger item ("ICD"); empty for a combination row
  std::string value;         // the trigger value, or the combination's code
  int number = 0;            // among the rows of its value, from 1
  std::string ruleSet;
  std::string gate;                     // the group's gate rule set; empty for a combination row
  std::string hrg;                      // the HRG, or the combination's replacement code
  const TriggerRow* row = nullptr;      // into the tables it was listed from
  const TriggerGroup* group = nullptr;  // its group; null for a combination row
};

// The rules of a row's group gate, then of its own set: a conjunction that
// holds when the row fires.
std::vector<const RuleDef*> ConditionsOf(const TableRow& row);

// Every row of `data`, named by `names` (built from the same data), ordered
// by table, hierarchy, item, value and number.
std::vector<TableRow> ListTableRows(const ReferenceData& data, const TableNames& names);

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_TABLE_ROWS_H_
