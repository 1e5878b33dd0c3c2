/*
 * Turns the grouped HRG of a record into a best practice value. Preparation stores plain pointers
 * to the evaluator and the trigger map, so both must outlive this object. Grouping looks the HRG
 * up, lets the evaluator choose among its rows and appends the chosen row's value to "BP"; a
 * record without an HRG, or without a matching row, gets nothing appended and still succeeds.
 */
#include "modes/apc/bp_logic.h"

#include <string>

#include "model/item_names.h"
#include "rules/rule_trace.h"

namespace talvik {

bool BPLogic::prepare(const RuleEvaluator& evaluator, const ReferenceData& data) {
  *this = BPLogic();
  hrgTriggers_ = data.triggerItems("ABP1", "HRG7");
  if (hrgTriggers_ == nullptr) return false;
  // Set last, since group() takes a null evaluator as unprepared.
  evaluator_ = &evaluator;
  return true;
}

bool BPLogic::group(EpisodeRecord& record) const {
  if (evaluator_ == nullptr) return false;
  const std::string& hrg = record.item(items::kHrg);
  if (hrg.empty()) return true;
  record.setItem(items::kGateTriggerField, "HRG7");
  record.setItem(items::kGateTriggerPos, "0");
  auto found = hrgTriggers_->find(hrg);
  TriggerMatch match;
  if (found != hrgTriggers_->end() &&
      evaluator_->matchTrigger(record, found->second, match, false)) {
    // Traced before the list changes, as the search read it.
    if (record.trace != nullptr) {
      TraceMatch(record, "Best practice", "ABP1 HRG7", match,
                 hrg + " qualifies for " + match.row->hrg);
    }
    record.array(items::kBp).push_back(match.row->hrg);
  }
  return true;
}

}  // namespace talvik
