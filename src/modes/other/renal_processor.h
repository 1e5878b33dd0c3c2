// RenalProcessor: the "NRD" grouping mode. A renal record is normalised and
// validated, its virus markers are gathered into "RenalBBV" for the rules, and
// its HRG comes from hierarchy "Renal" by the renal modality.
#ifndef TALVIK_MODES_OTHER_RENAL_PROCESSOR_H_
#define TALVIK_MODES_OTHER_RENAL_PROCESSOR_H_

#include <memory>

#include "modes/listed_fields_mode.h"
#include "modes/trigger_step.h"
#include "rules/rule_evaluator.h"
#include "validation/episode_validator.h"

namespace talvik {

class RenalProcessor final : public ListedFieldsMode {
 public:
  const char* Name() const override { return "NRD"; }
  const char* Description() const override { return "National Renal Dataset (NRD)"; }
  bool Prepare(const ReferenceData& data) override;
  // False only when the mode is not prepared.
  bool Process(SpellRecord& spell) override;
  int32_t MaxEpisodes() const override { return 1; }
  bool HideSpellOutput() const override { return true; }

 private:
  // Normalises the access and virus items and validates; true when nothing was
  // found.
  bool checkEpisode(EpisodeRecord& episode) const;
  // Writes the HRG or the "UZ14" error; false when the episode failed.
  bool groupEpisode(EpisodeRecord& episode) const;

  TriggerStep modalities_;
  std::unique_ptr<EpisodeValidator> validator_;
  RuleEvaluator evaluator_;
};

}  // namespace talvik

#endif  // TALVIK_MODES_OTHER_RENAL_PROCESSOR_H_
