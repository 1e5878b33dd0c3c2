/*
 * Walks the procedures from left to right and replaces those that start a combination. prepare()
 * indexes the Combination rows by code; apply() looks each procedure up, has the evaluator judge
 * its rows in order, and has the deleter mark what the first row that holds has used. The marked
 * entries are then emptied and the row's code is written. Later positions see the list as already
 * changed, so the direction of the walk affects the result.
 */
#include "rules/combination_logic.h"

#include <cstddef>

#include "model/item_names.h"
#include "rules/procedure_marks.h"
#include "rules/rule_trace.h"
#include "rules/trigger_position.h"

namespace talvik {

bool CombinationLogic::prepare(const CodeDeleteLogic& deleter, const RuleEvaluator& evaluator,
                               const ReferenceData& data) {
  ready_ = false;
  evaluator_ = nullptr;
  combinations_ = {};
  deleter_ = nullptr;
  // The rules of the table read these lists; without them no row can be judged.
  if (data.list("Approach") == nullptr || data.list("Site") == nullptr) return false;
  evaluator_ = &evaluator;
  // Stores addresses, not copies, so the reference data must outlive this object.
  for (const auto& [code, rows] : data.combinations()) combinations_.insert_or_assign(code, &rows);
  deleter_ = &deleter;
  ready_ = true;
  return true;
}

bool CombinationLogic::apply(EpisodeRecord& record) const {
  if (!ready_) return false;
  StringList& procedures = record.array(items::kProcedure);
  record.item(items::kGateTriggerField) = items::kProcedure;
  ProcedureMarks marks;
  for (size_t i = 0; i < procedures.size(); ++i) {
    auto found = combinations_.find(procedures[i]);
    if (found == combinations_.end()) continue;
    // Set before the rules run, because positional rules test the codes that follow this index.
    SetTriggerPosition(record, i);
    for (const TriggerRow& row : *found->second) {
      if (!evaluator_->evaluate(record, row.rules, false)) continue;
      // Every mark is known before anything is emptied, so marking scans the
      // procedures as they stood.
      marks.clear();
      // clear() drops the bits of an earlier match; resize() alone would keep them.
      marks.resize(procedures.size());
      deleter_->markRuleProcedures(static_cast<int>(i), row.rules, procedures, marks, false);
      if (record.trace != nullptr) traceCombination(record, procedures, i, row, marks);
      for (size_t m = marks.find_first(); m != ProcedureMarks::npos; m = marks.find_next(m)) {
        procedures[m].clear();
      }
      // Written after the emptying, since position i may itself be marked.
      procedures[i] = row.hrg;
      break;
    }
  }
  return true;
}

void CombinationLogic::traceCombination(const EpisodeRecord& record, const StringList& procedures,
                                        size_t position, const TriggerRow& row,
                                        const ProcedureMarks& marks) {
  TraceMatch(record, "Combination", "Combination", TriggerMatch{nullptr, &row},
             procedures[position] + " becomes " + row.hrg);
  TraceCode(record, items::kProcedure, position, CodeRole::kCombined, "into " + row.hrg);
  for (size_t m = marks.find_first(); m != ProcedureMarks::npos; m = marks.find_next(m)) {
    // The position itself is already noted as combined, and an empty entry has no code to report.
    if (m == position || procedures[m].empty()) continue;
    TraceCode(record, items::kProcedure, m, CodeRole::kDeleted,
              "combined into " + row.hrg + " with " + procedures[position]);
  }
}

}  // namespace talvik
