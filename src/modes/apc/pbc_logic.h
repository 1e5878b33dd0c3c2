// PBCLogic: the programme budgeting category "PBC" of an episode (from its
// primary diagnosis) or of a spell (from its "PDiag"), through "PBC1"/"ICD";
// "PBC02U1" when nothing triggers. An existing "PBC" is kept.
#ifndef TALVIK_MODES_APC_PBC_LOGIC_H_
#define TALVIK_MODES_APC_PBC_LOGIC_H_

#include <cstddef>
#include <string>

#include "model/records.h"
#include "refdata/reference_data.h"
#include "rules/rule_evaluator.h"

namespace talvik {

class PBCLogic {
 public:
  // False when "PBC1"/"ICD" is missing.
  bool prepare(const RuleEvaluator& evaluator, const ReferenceData& data);
  // Both false when they fell back to the default before any lookup.
  bool group(EpisodeRecord& record) const;
  bool groupSpell(EpisodeRecord& spell) const;

 private:
  // `diagnosis` is the record's diagnosis at `position` (0-based) of its list.
  bool groupValue(EpisodeRecord& record, const std::string& diagnosis, size_t position) const;

  const TriggerValueMap* icdTriggers_ = nullptr;
  const RuleEvaluator* evaluator_ = nullptr;
};

}  // namespace talvik

#endif  // TALVIK_MODES_APC_PBC_LOGIC_H_
