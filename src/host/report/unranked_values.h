// The rows whose trigger value a grouping step never reads because the step
// reads their hierarchy only by the code ranked highest in a ranking list, in
// which the value has no rank: Core4 OPCS is read by the trauma procedure
// ranked highest in MTPH, so a Core4 OPCS row for a procedure MTPH does not
// rank never fires. The tables do not say which list a step ranks by, so a
// row is claimed only when both hold:
// - the list ranks every other value of the row's hierarchy and trigger item
//   (at least two of them) and not the row's;
// - shown by the grouper itself: in a copy of the tables where the value
//   is ranked highest in that list, a request fires the row that the same
//   request does not fire with the tables as they are.
// Checked only for the rows nothing else accounts for, each candidate list
// costs one preparation of a copy and the requests for its hierarchy.
#ifndef TALVIK_HOST_REPORT_UNRANKED_VALUES_H_
#define TALVIK_HOST_REPORT_UNRANKED_VALUES_H_

#include <string>
#include <string_view>
#include <vector>

#include "host/report/coverage_table.h"
#include "host/report/mode_inputs.h"
#include "host/report/table_rows.h"
#include "refdata/reference_data.h"
#include "talvik/talvik.h"

namespace talvik::host {

// The reason's first words.
inline constexpr std::string_view kUnrankedReason = "an unranked value";

// Of `candidates` (row names of `rows`, the rows of `data` loaded from
// `prefix`), those shown to be unranked values, with their reasons.
// `processor` is prepared with those tables, whose schema `inputs` is.
UnreachableRows FindUnrankedRows(const ReferenceData& data, const std::vector<TableRow>& rows,
                                 const std::vector<std::string>& candidates,
                                 const std::string& prefix, IProcessor& processor,
                                 const ModeInputs& inputs);

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_UNRANKED_VALUES_H_
