// EMProcessor: the "EM" grouping mode. An emergency attendance is grouped by
// trying every investigation and treatment pair against the "EM" combination
// triggers and keeping the lowest HRG that fires; the patient group may then
// replace that HRG.
#ifndef TALVIK_MODES_OTHER_EM_PROCESSOR_H_
#define TALVIK_MODES_OTHER_EM_PROCESSOR_H_

#include <memory>
#include <string>

#include "modes/listed_fields_mode.h"
#include "modes/trigger_step.h"
#include "rules/rule_evaluator.h"
#include "validation/episode_validator.h"

namespace talvik {

class EMProcessor final : public ListedFieldsMode {
 public:
  const char* Name() const override { return "EM"; }
  const char* Description() const override { return "Emergency Medicine (EM)"; }
  bool Prepare(const ReferenceData& data) override;
  // Always true: every outcome is carried by the records.
  bool Process(SpellRecord& spell) override;
  int32_t MaxEpisodes() const override { return 1; }
  bool HideSpellOutput() const override { return true; }

 private:
  // Fills in a missing investigation or treatment and validates; true when the
  // episode may be grouped.
  bool prepareEpisode(EpisodeRecord& episode) const;
  // The lowest HRG over all investigation and treatment pairs into `hrg` (the
  // episode's "HRG"), with the pair that gave it in "PINV" and "PTRE".
  void groupCombinations(EpisodeRecord& episode, std::string& hrg) const;
  // Replaces an HRG the combinations found by the patient group's HRG.
  void groupPatientGroup(EpisodeRecord& episode, std::string& hrg) const;

  // Trigger item "Combination" of hierarchy "EM"; keys are "I <inv>+T <treat>".
  TriggerStep combinations_;
  std::unique_ptr<EpisodeValidator> validator_;
  RuleEvaluator ruleEvaluator_;
  TriggerStep patientGroupStep_;
};

}  // namespace talvik

#endif  // TALVIK_MODES_OTHER_EM_PROCESSOR_H_
