#include "modes/trigger_step.h"

namespace talvik {

bool TriggerStep::prepare(const RuleEvaluator& evaluator, const ReferenceData& data,
                          const std::string& hierarchy, const std::string& item) {
  evaluator_ = nullptr;
  values_ = data.triggerItems(hierarchy, item);
  if (values_ == nullptr) return false;
  evaluator_ = &evaluator;
  return true;
}

const TriggerRow* TriggerStep::match(EpisodeRecord& record, const std::string& value,
                                     bool excludeDgvp) const {
  if (values_ == nullptr) return nullptr;
  auto it = values_->find(value);
  if (it == values_->end()) return nullptr;
  TriggerMatch found;
  if (!evaluator_->matchTrigger(record, it->second, found, excludeDgvp)) return nullptr;
  return found.row;
}

}  // namespace talvik
