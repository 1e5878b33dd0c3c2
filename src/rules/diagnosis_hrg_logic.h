// DiagnosisHRGLogic: the diagnosis-driven candidate HRG ("DiagHRG") from the
// primary diagnosis under hierarchy "Core1", trigger item "ICD", with the UZ
// errors its matched row names.
#ifndef TALVIK_RULES_DIAGNOSIS_HRG_LOGIC_H_
#define TALVIK_RULES_DIAGNOSIS_HRG_LOGIC_H_

#include "model/records.h"
#include "refdata/reference_data.h"
#include "rules/rule_evaluator.h"

namespace talvik {

class DiagnosisHRGLogic {
 public:
  bool prepare(const RuleEvaluator& evaluator, const ReferenceData& data);
  // False when unprepared or the record has no diagnosis; true otherwise.
  bool group(EpisodeRecord& record) const;

 private:
  const RuleEvaluator* evaluator_ = nullptr;
  const TriggerValueMap* icdTriggers_ = nullptr;
};

}  // namespace talvik

#endif  // TALVIK_RULES_DIAGNOSIS_HRG_LOGIC_H_
