// The coverage of a table set's rows by an input, for table authors: every
// row with how often it fired and the first spell it fired for, and for a
// row that cannot fire at all, why (see row_reachability.h), as CSV; and the
// same summed per hierarchy and trigger item (and the combination table).
#ifndef TALVIK_HOST_REPORT_COVERAGE_TABLE_H_
#define TALVIK_HOST_REPORT_COVERAGE_TABLE_H_

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "host/report/fired_rows.h"
#include "host/report/table_rows.h"

namespace talvik::host {

// Why a row can never fire, by row name; rows not named may fire.
using UnreachableRows = std::map<std::string, std::string, std::less<>>;

struct CoveragePart {
  std::string part;  // "Core1 ICD", "Combination"
  uint64_t rows = 0;
  uint64_t fired = 0;
  uint64_t unreachable = 0;  // of the rows that never fired
};

// Per hierarchy and trigger item, in the order of the rows.
std::vector<CoveragePart> CoverageParts(const std::vector<TableRow>& rows, const FiredRows& fired,
                                        const UnreachableRows& unreachable);

// Table, Hierarchy, TriggerItem, TriggerValue, Number, Row, RuleSet,
// GateRuleSet, HRG, Fired, FirstSpell, Unreachable: a line per row.
void WriteCoverageCsv(std::ostream& out, const std::vector<TableRow>& rows, const FiredRows& fired,
                      const UnreachableRows& unreachable);

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_COVERAGE_TABLE_H_
