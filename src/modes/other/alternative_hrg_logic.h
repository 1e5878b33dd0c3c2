// AlternativeHRGLogic: the alternative HRG of a non-admitted consultation,
// chosen by its main specialty (hierarchy "Core6"). It also puts back the
// procedures as they were received, which the earlier steps rewrote.
#ifndef TALVIK_MODES_OTHER_ALTERNATIVE_HRG_LOGIC_H_
#define TALVIK_MODES_OTHER_ALTERNATIVE_HRG_LOGIC_H_

#include "model/records.h"
#include "modes/trigger_step.h"
#include "refdata/reference_data.h"
#include "rules/rule_evaluator.h"

namespace talvik {

class AlternativeHRGLogic {
 public:
  // False when "Core6" has no trigger item "MAINSPEF".
  bool prepare(const RuleEvaluator& evaluator, const ReferenceData& data);
  // True when "ALT_HRG" received an HRG; false (and "ALT_HRG" empty) otherwise,
  // or when unprepared (nothing changed).
  bool group(EpisodeRecord& episode) const;

 private:
  TriggerStep specialties_;
};

}  // namespace talvik

#endif  // TALVIK_MODES_OTHER_ALTERNATIVE_HRG_LOGIC_H_
