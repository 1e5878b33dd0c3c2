// Notes for the grouping trace about table lookups: the row that fired, with
// the rules of its gate and of its own rule set, or that none did. Callers test
// the record's trace pointer first, so grouping without a trace only pays that
// test.
#ifndef TALVIK_RULES_RULE_TRACE_H_
#define TALVIK_RULES_RULE_TRACE_H_

#include <cstddef>
#include <string>

#include "model/grouping_trace.h"
#include "model/item_name.h"
#include "rules/code_delete_logic.h"
#include "rules/rule_evaluator.h"

namespace talvik {

// Notes the rules of a row that fired, its gate's then its own, as they stand
// while the evaluator decides the row: a rule that sums values says what the
// sum came to then. The step that traces the match shows these, whatever it
// changed in the record before (an appended code, an emptied procedure).
// Noted on `record`'s trace, which must be attached.
void NoteFiredRules(const EpisodeRecord& record, const RuleSet* gate, const RuleSet* rules);

// A step whose lookup matched: `table` is what was searched ("Core1 OPCS", the
// Combination table, ...). Every rule listed held, since a row fires only when
// its gate and its rule set hold; they are those NoteFiredRules noted for the
// match.
// Noted on `record`'s trace, which must be attached.
void TraceMatch(const EpisodeRecord& record, std::string step, std::string table,
                const TriggerMatch& match, std::string outcome);

// Notes the procedures a trigger match at `triggerIndex` empties besides the
// trigger itself (its approach and site codes, the procedures its rules used)
// as deleted with it, naming the step traced last and its row. Called before
// they are emptied.
void TraceDeletedWithTrigger(const EpisodeRecord& record, const CodeDeleteLogic& deleter,
                             size_t triggerIndex, const TriggerMatch& match);

// Notes what the step traced last made of the element at `index` of the
// record's list `list`, naming that step and the row that fired in it.
// Noted on `record`'s trace, which must be attached and hold a step.
void TraceCode(const EpisodeRecord& record, ItemName list, size_t index, CodeRole role,
               std::string by);

}  // namespace talvik

#endif  // TALVIK_RULES_RULE_TRACE_H_
