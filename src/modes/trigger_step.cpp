/*
 * Looks a trigger value up among the rows bound by prepare, has the evaluator find the one that
 * fires, and notes either outcome when the record carries a trace.
 */
#include "modes/trigger_step.h"

#include "rules/rule_trace.h"

namespace talvik {

bool TriggerStep::prepare(const RuleEvaluator& evaluator, const ReferenceData& data,
                          const std::string& hierarchy, const std::string& item) {
  evaluator_ = nullptr;
  values_ = data.triggerItems(hierarchy, item);
  if (values_ == nullptr) return false;
  // Only the address is kept, so the evaluator must outlive every later match.
  evaluator_ = &evaluator;
  table_ = hierarchy + " " + item;
  return true;
}

const TriggerRow* TriggerStep::match(EpisodeRecord& record, const std::string& value,
                                     bool excludeDgvp) const {
  if (values_ == nullptr) return nullptr;
  auto it = values_->find(value);
  TriggerMatch found;
  // The end test must come first, since a value without an entry has no rows to dereference.
  if (it == values_->end() || !evaluator_->matchTrigger(record, it->second, found, excludeDgvp)) {
    if (record.trace != nullptr) {
      const std::string outcome = "no row fired for " + (value.empty() ? "an empty value" : value);
      // Only a value with an entry has rows to hand to the trace; otherwise the step records just
      // the outcome.
      if (it != values_->end()) {
        TraceNoMatch(record, table_, table_, it->second, outcome);
      } else {
        record.trace->addStep(table_, table_, outcome);
      }
    }
    return nullptr;
  }
  if (record.trace != nullptr) {
    TraceMatch(record, table_, table_, found, value + " gives " + found.row->hrg);
  }
  return found.row;
}

}  // namespace talvik
