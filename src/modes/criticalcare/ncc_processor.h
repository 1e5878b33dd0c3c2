// NCCProcessor: the "NCC" grouping mode. A spell of neonatal critical care days:
// each episode's weight is banded ("PerWtBand"), its dates and codes are
// checked, activity codes derived from gestation, age, weight and discharge are
// added to "CCAC", and the dominant code is grouped through "NCC1".
#ifndef TALVIK_MODES_CRITICALCARE_NCC_PROCESSOR_H_
#define TALVIK_MODES_CRITICALCARE_NCC_PROCESSOR_H_

#include <memory>

#include "modes/criticalcare/dominant_activity_logic.h"
#include "modes/listed_fields_mode.h"
#include "refdata/reference_data.h"
#include "rules/rule_evaluator.h"
#include "validation/episode_validator.h"

namespace talvik {

class NCCProcessor final : public ListedFieldsMode {
 public:
  NCCProcessor();
  ~NCCProcessor() override;
  NCCProcessor(const NCCProcessor&) = delete;
  NCCProcessor& operator=(const NCCProcessor&) = delete;

  const char* Name() const override { return "NCC"; }
  const char* Description() const override { return "Neonatal Critical Care (NCC)"; }
  bool Prepare(const ReferenceData& data) override;
  // The spell succeeds when the spell itself has no errors, whatever its
  // episodes found.
  bool Process(SpellRecord& spell) override;
  int32_t MaxEpisodes() const override { return 87; }
  bool HideSpellOutput() const override { return true; }

 private:
  // The dates and the validator's rules; false when the episode may not be
  // grouped (always, before the first preparation).
  bool check(EpisodeRecord& episode) const;

  std::unique_ptr<EpisodeValidator> validator_;  // absent until the first Prepare
  RuleEvaluator evaluator_;
  DominantActivityLogic step_;
};

}  // namespace talvik

#endif  // TALVIK_MODES_CRITICALCARE_NCC_PROCESSOR_H_
