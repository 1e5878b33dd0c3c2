// BPLogic: appends to the list "BP" the value that the spell's HRG triggers
// under "ABP1"/"HRG7".
#ifndef TALVIK_MODES_APC_BP_LOGIC_H_
#define TALVIK_MODES_APC_BP_LOGIC_H_

#include "model/records.h"
#include "refdata/reference_data.h"
#include "rules/rule_evaluator.h"

namespace talvik {

class BPLogic {
 public:
  // False when "ABP1"/"HRG7" is missing.
  bool prepare(const RuleEvaluator& evaluator, const ReferenceData& data);
  // False only when unprepared.
  bool group(EpisodeRecord& record) const;

 private:
  const RuleEvaluator* evaluator_ = nullptr;
  const TriggerValueMap* hrgTriggers_ = nullptr;
};

}  // namespace talvik

#endif  // TALVIK_MODES_APC_BP_LOGIC_H_
