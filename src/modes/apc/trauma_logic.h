// TraumaLogic: the trauma candidate "TraumaHRG". The primary diagnosis triggers
// under "Core4"/"ICD"; the procedure with the highest "MTPH" rank becomes
// "DomTraumaProcedure" and, when it triggers under "Core4"/"OPCS", refines the
// candidate.
#ifndef TALVIK_MODES_APC_TRAUMA_LOGIC_H_
#define TALVIK_MODES_APC_TRAUMA_LOGIC_H_

#include "model/records.h"
#include "refdata/reference_data.h"
#include "rules/rule_evaluator.h"

namespace talvik {

class TraumaLogic {
 public:
  // False when "Core4"/"ICD", "Core4"/"OPCS" or the list "MTPH" is missing.
  bool prepare(const RuleEvaluator& evaluator, const ReferenceData& data);
  // False when unprepared or the record has no diagnosis.
  bool group(EpisodeRecord& record) const;

 private:
  const RuleEvaluator* evaluator_ = nullptr;
  const TriggerValueMap* icdTriggers_ = nullptr;
  const TriggerValueMap* opcsTriggers_ = nullptr;
  const ValueList* procedureRanks_ = nullptr;  // "MTPH"
};

}  // namespace talvik

#endif  // TALVIK_MODES_APC_TRAUMA_LOGIC_H_
