// DominantActivityLogic: the grouping step of neonatal critical care. It picks
// the highest-ranked activity code of an episode ("CCAC") through the ranks of
// list "NCCHier" and groups the episode on it through hierarchy "NCC1"; the
// matched row's second code may mark the episode as a neonatal grouping error.
#ifndef TALVIK_MODES_CRITICALCARE_DOMINANT_ACTIVITY_LOGIC_H_
#define TALVIK_MODES_CRITICALCARE_DOMINANT_ACTIVITY_LOGIC_H_

#include "model/records.h"
#include "modes/trigger_step.h"
#include "refdata/reference_data.h"
#include "rules/rule_evaluator.h"

namespace talvik {

class DominantActivityLogic {
 public:
  // Binds the step to "NCCHier" and "NCC1" / "CCAC"; false (and unbound) when
  // either is missing.
  bool prepare(const RuleEvaluator& evaluator, const ReferenceData& data);
  bool prepared() const { return ranks_ != nullptr; }

  // Writes "DomCC", the gate trigger items and "HRG". False, and nothing
  // written, when the step is unbound or no code of the episode is ranked.
  bool group(EpisodeRecord& episode) const;

 private:
  const ValueList* ranks_ = nullptr;
  TriggerStep trigger_;
};

}  // namespace talvik

#endif  // TALVIK_MODES_CRITICALCARE_DOMINANT_ACTIVITY_LOGIC_H_
