#include "modes/apc/bp_logic.h"

#include <string>

namespace talvik {

bool BpLogic::prepare(const RuleEvaluator& evaluator, const ReferenceData& data) {
  *this = BpLogic();
  hrgTriggers_ = data.triggerItems("ABP1", "HRG7");
  if (hrgTriggers_ == nullptr) return false;
  evaluator_ = &evaluator;
  return true;
}

bool BpLogic::group(EpisodeRecord& record) const {
  if (evaluator_ == nullptr) return false;
  const std::string& hrg = record.item("HRG");
  if (hrg.empty()) return true;
  record.setItem("GateTriggerField", "HRG7");
  record.setItem("GateTriggerPos", "0");
  auto found = hrgTriggers_->find(hrg);
  TriggerMatch match;
  if (found != hrgTriggers_->end() &&
      evaluator_->matchTrigger(record, found->second, match, false)) {
    record.array("BP").push_back(match.row->hrg);
  }
  return true;
}

}  // namespace talvik
