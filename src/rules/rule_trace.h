// Notes for the grouping trace about table lookups and what the steps made of
// codes: the row that fired, with the rules of its gate and of its own rule
// set, the rows passed over before it (or in vain) with the rule that did not
// hold, what each rule read; and the role a step gave a code. Callers test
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
// Each rule lists the elements of list items it read (RuleReads).
void NoteFiredRules(const EpisodeRecord& record, const RuleSet* gate, const RuleSet* rules,
                    const RuleEvaluator& evaluator, bool excludeDgvp);

// A trigger search of `groups` begins: what it tries is noted from here on,
// and what an earlier search noted is dropped.
void NoteTriggerSearch(const EpisodeRecord& record, const TriggerGroups& groups,
                       const RuleEvaluator& evaluator, bool excludeDgvp);

// The search passed over `row` of `group` (over the group, when `row` is
// null: its gate did not hold), because `failing` did not hold (null: the
// tables lack the rule set).
void NoteTriedRow(const EpisodeRecord& record, const TriggerGroup& group, const TriggerRow* row,
                  const RuleDef* failing);

// A step whose lookup matched (`step` names what outlives the trace: a
// constant, a step's own name): `table` is what was searched ("Core1 OPCS", the
// Combination table, ...). Every rule listed held, since a row fires only when
// its gate and its rule set hold; they are those NoteFiredRules noted for the
// match. The rows the search passed over are described from the record as it
// stands, so a step traces its match before it changes a list.
// Noted on `record`'s trace, which must be attached.
void TraceMatch(const EpisodeRecord& record, std::string_view step, std::string table,
                const TriggerMatch& match, std::string outcome);

// Notes the procedures a trigger match at `triggerIndex` empties besides the
// trigger itself (its approach and site codes, the procedures its rules used)
// as deleted with it, naming the step traced last and its row. Called before
// they are emptied.
void TraceDeletedWithTrigger(const EpisodeRecord& record, const CodeDeleteLogic& deleter,
                             size_t triggerIndex, const TriggerMatch& match);

// Notes every code of the request that a rule of the step traced last counted
// with `role` and `why`, naming that step and its row.
void TraceCounted(const EpisodeRecord& record, CodeRole role, std::string_view why);

// Notes the procedures a step ranked to choose one: the one at `chosen` with
// `role` and `why`, every other non-empty one as read, `rankedFor` (a
// constant) saying what for. Named with the step traced last, as TraceCode does.
void TraceRankedProcedures(const EpisodeRecord& record, size_t chosen, CodeRole role,
                           std::string_view why, std::string_view rankedFor);

// A step whose search of `groups` fired no row, with the rows it tried
// (described as TraceMatch describes them).
void TraceNoMatch(const EpisodeRecord& record, std::string_view step, std::string table,
                  const TriggerGroups& groups, std::string outcome);

// Notes what the step traced last made of the element at `index` of the
// record's list `list`, naming that step and the row that fired in it: for
// "Diagnosis" and "Procedure", of the request's code that element stands for
// (nothing when none does).
// Noted on `record`'s trace, which must be attached and hold a step.
void TraceCode(const EpisodeRecord& record, ItemName list, size_t index, CodeRole role,
               std::string_view by);

}  // namespace talvik

#endif  // TALVIK_RULES_RULE_TRACE_H_
