// GlobalExceptionLogic: the global exception candidate "ExceptHRG" from the
// "Core5" groups, whose own rules decide. An error-chapter result is reported on
// the record, which fails the episode.
#ifndef TALVIK_MODES_APC_GLOBAL_EXCEPTION_LOGIC_H_
#define TALVIK_MODES_APC_GLOBAL_EXCEPTION_LOGIC_H_

#include "model/records.h"
#include "refdata/reference_data.h"
#include "rules/rule_evaluator.h"

namespace talvik {

class GlobalExceptionLogic {
 public:
  // False when "Core5"/"Default"/"0" is missing.
  bool prepare(const RuleEvaluator& evaluator, const ReferenceData& data);
  // False only when unprepared.
  bool group(EpisodeRecord& record) const;

 private:
  const TriggerGroups* groups_ = nullptr;
  const RuleEvaluator* evaluator_ = nullptr;
};

}  // namespace talvik

#endif  // TALVIK_MODES_APC_GLOBAL_EXCEPTION_LOGIC_H_
