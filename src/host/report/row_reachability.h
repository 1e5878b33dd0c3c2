// Which rows of a table set no request can make fire, each with a reason
// that holds by the tables and the plug-in themselves:
// - shadowed: an earlier row for the same trigger value (the first row that
//   holds wins) holds whenever this one does: each of its rules, and its
//   group's gate, is one of this row's or follows from one (a sum of the same
//   values reaching a lower threshold);
// - a rule that cannot hold, by its type and its list: a type that decides
//   nothing ("DGVPInList"), a sum its list cannot reach in the positions it
//   reads, a rule on an item that is no data item or of the wrong kind, or
//   positions that hold nothing;
// - unreferenced: no grouping step reads its hierarchy by its trigger item,
//   as the plug-in itself shows (the set prepared with those rows moved to
//   another item misses nothing of theirs); or its hierarchy is read by an
//   HRG ("HRG7") and no row of the tables gives one its value begins.
#ifndef TALVIK_HOST_REPORT_ROW_REACHABILITY_H_
#define TALVIK_HOST_REPORT_ROW_REACHABILITY_H_

#include <string>
#include <vector>

#include "host/report/coverage_table.h"
#include "host/report/table_rows.h"
#include "refdata/reference_data.h"
#include "refdata/table_names.h"

namespace talvik::host {

// The reasons' first words, which every reason begins with.
inline constexpr std::string_view kShadowedReason = "shadowed by an earlier row";
inline constexpr std::string_view kCannotHoldReason = "a rule that cannot hold";
inline constexpr std::string_view kUnreferencedReason = "an unreferenced list";

// `rows` as ListTableRows gives them for `data`; `prefix` the folder the
// tables were loaded from (the unreferenced check prepares a copy of them).
UnreachableRows FindUnreachableRows(const ReferenceData& data, const TableNames& names,
                                    const std::vector<TableRow>& rows, const std::string& prefix);

// The reason a rule can never hold, or empty when it may.
std::string WhyRuleCannotHold(const RuleDef& rule, const TableNames& names);

// The hierarchies and trigger items of `data` that no mode of the plug-in
// looks up, found by preparing the tables in `prefix` without each in turn.
std::vector<std::pair<std::string, std::string>> UnreferencedTriggers(const ReferenceData& data,
                                                                      const std::string& prefix);

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_ROW_REACHABILITY_H_
