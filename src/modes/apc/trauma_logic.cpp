#include "modes/apc/trauma_logic.h"

#include <cstdint>
#include <string>

namespace talvik {

bool TraumaLogic::prepare(const RuleEvaluator& evaluator, const ReferenceData& data) {
  *this = TraumaLogic();
  icdTriggers_ = data.triggerItems("Core4", "ICD");
  opcsTriggers_ = data.triggerItems("Core4", "OPCS");
  procedureRanks_ = data.list("MTPH");
  if (icdTriggers_ == nullptr || opcsTriggers_ == nullptr || procedureRanks_ == nullptr) {
    *this = TraumaLogic();
    return false;
  }
  evaluator_ = &evaluator;
  return true;
}

bool TraumaLogic::group(EpisodeRecord& record) const {
  if (evaluator_ == nullptr) return false;
  const StringList& diagnoses = record.array("Diagnosis");
  if (diagnoses.empty()) return false;

  auto found = icdTriggers_->find(diagnoses.front());
  record.setItem("GateTriggerPos", "0");
  record.setItem("GateTriggerField", "Diagnosis");
  TriggerMatch match;
  if (found == icdTriggers_->end() ||
      !evaluator_->matchTrigger(record, found->second, match, false)) {
    return true;
  }
  record.setItem("TraumaHRG", match.row->hrg);

  // The earliest of the highest-ranked procedures is the dominant one.
  int64_t bestRank = -1;
  size_t bestIndex = 0;
  const StringList& procedures = record.array("Procedure");
  for (size_t i = 0; i < procedures.size(); ++i) {
    auto ranked = procedureRanks_->find(procedures[i]);
    if (ranked == procedureRanks_->end() || ranked->second <= bestRank) continue;
    bestRank = ranked->second;
    bestIndex = i;
    record.setItem("DomTraumaProcedure", procedures[i]);
  }
  if (bestRank < 0) return true;

  record.setItem("GateTriggerPos", std::to_string(bestIndex));
  record.setItem("GateTriggerField", "Procedure");
  const std::string& dominant = record.itemOrEmpty("DomTraumaProcedure");
  found = opcsTriggers_->find(dominant);
  if (found != opcsTriggers_->end() &&
      evaluator_->matchTrigger(record, found->second, match, false)) {
    record.setItem("TraumaHRG", match.row->hrg);
  }
  return true;
}

}  // namespace talvik
