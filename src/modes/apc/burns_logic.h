// BurnsLogic: the burns candidate "BurnHRG". The "Core7" groups decide by their
// own rules; a non-error result is refined through "Core3"/"HRG6" by the row's
// second code. An unspecified burn ("UZ15") is reported on the record.
#ifndef TALVIK_MODES_APC_BURNS_LOGIC_H_
#define TALVIK_MODES_APC_BURNS_LOGIC_H_

#include "model/records.h"
#include "refdata/reference_data.h"
#include "rules/rule_evaluator.h"

namespace talvik {

class BurnsLogic {
 public:
  // False when "Core7"/"Default"/"0" or "Core3"/"HRG6" is missing.
  bool prepare(const RuleEvaluator& evaluator, const ReferenceData& data);
  // False only when unprepared.
  bool group(EpisodeRecord& record) const;

 private:
  const RuleEvaluator* evaluator_ = nullptr;
  const TriggerGroups* groups_ = nullptr;
  const TriggerValueMap* refinements_ = nullptr;  // "Core3"/"HRG6"
};

}  // namespace talvik

#endif  // TALVIK_MODES_APC_BURNS_LOGIC_H_
