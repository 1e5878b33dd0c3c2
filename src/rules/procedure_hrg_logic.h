// ProcedureHRGLogic: chooses the dominant procedure by its "ProcHier" rank,
// records it as "DGVP" and writes the procedure-driven candidate "ProcHRG" from
// hierarchy "Core1", trigger item "OPCS".
#ifndef TALVIK_RULES_PROCEDURE_HRG_LOGIC_H_
#define TALVIK_RULES_PROCEDURE_HRG_LOGIC_H_

#include "model/records.h"
#include "refdata/reference_data.h"
#include "rules/rule_evaluator.h"

namespace talvik {

class ProcedureHRGLogic {
 public:
  bool prepare(const RuleEvaluator& evaluator, const ReferenceData& data);
  // True when a candidate was written.
  bool group(EpisodeRecord& record) const;

 private:
  bool prepared_ = false;
  const RuleEvaluator* evaluator_ = nullptr;
  const ValueList* procHier_ = nullptr;
  const TriggerValueMap* opcsTriggers_ = nullptr;
};

}  // namespace talvik

#endif  // TALVIK_RULES_PROCEDURE_HRG_LOGIC_H_
