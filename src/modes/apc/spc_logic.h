// SPCLogic: the specialist palliative care unbundled HRG of an admitted episode,
// found from the treatment function through "USPC1", or else from the fixed
// value "SPC3" through "USPC3", followed by "*" and the palliative care days.
#ifndef TALVIK_MODES_APC_SPC_LOGIC_H_
#define TALVIK_MODES_APC_SPC_LOGIC_H_

#include "model/records.h"
#include "refdata/reference_data.h"
#include "rules/code_delete_logic.h"
#include "rules/rule_evaluator.h"

namespace talvik {

class SPCLogic {
 public:
  // False when "USPC1"/"TRETSPEF" or "USPC3"/"SPC" is missing.
  bool prepare(const CodeDeleteLogic& deleter, const RuleEvaluator& evaluator,
               const ReferenceData& data);
  // False only when unprepared.
  bool group(EpisodeRecord& record) const;

 private:
  const RuleEvaluator* evaluator_ = nullptr;
  const TriggerValueMap* treatmentTriggers_ = nullptr;  // "USPC1"/"TRETSPEF"
  const TriggerValueMap* fallbackTriggers_ = nullptr;   // "USPC3"/"SPC"
  // Required by the preparation although no palliative care row consumes codes.
  const CodeDeleteLogic* deleter_ = nullptr;
};

}  // namespace talvik

#endif  // TALVIK_MODES_APC_SPC_LOGIC_H_
