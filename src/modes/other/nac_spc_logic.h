// NACSPCLogic: the specialist palliative care unbundled HRG of a non-admitted
// consultation, found from its treatment specialty (hierarchy "USPC2") and
// reported with the palliative care day count.
#ifndef TALVIK_MODES_OTHER_NAC_SPC_LOGIC_H_
#define TALVIK_MODES_OTHER_NAC_SPC_LOGIC_H_

#include "model/records.h"
#include "modes/trigger_step.h"
#include "refdata/reference_data.h"
#include "rules/rule_evaluator.h"

namespace talvik {

class NACSPCLogic {
 public:
  // False when "USPC2" has no trigger item "TRETSPEF".
  bool prepare(const RuleEvaluator& evaluator, const ReferenceData& data);
  // False when unprepared.
  bool group(EpisodeRecord& episode) const;

 private:
  TriggerStep specialties_;
};

}  // namespace talvik

#endif  // TALVIK_MODES_OTHER_NAC_SPC_LOGIC_H_
