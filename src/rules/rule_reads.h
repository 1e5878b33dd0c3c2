// RuleReads: the elements of a list item that one rule of a row tried read,
// for the trace, each with whether it made the rule hold: the codes of the
// request among them, and what a rule that sums added up. Reads each rule type
// as the evaluator does, so that an explanation can say which codes a rule
// counted and which it only looked at, and what made a sum.
#ifndef TALVIK_RULES_RULE_READS_H_
#define TALVIK_RULES_RULE_READS_H_

#include <vector>

#include "model/grouping_trace.h"
#include "model/records.h"
#include "refdata/reference_data.h"
#include "rules/rule_evaluator.h"

namespace talvik {

// None for a rule of a single item, or one the tables gave no list. `record`
// must have a trace attached (it says where each element came from).
std::vector<TracedRead> RuleReads(const EpisodeRecord& record, const RuleDef& rule,
                                  const RuleEvaluator& evaluator, bool excludeDgvp);

}  // namespace talvik

#endif  // TALVIK_RULES_RULE_READS_H_
