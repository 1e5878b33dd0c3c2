// PCCProcessor: the "PCC" grouping mode. A spell of paediatric critical care
// days: each episode's dates and codes are checked, its diagnoses and
// procedures upper-cased, code "13" kept on at most seven episodes of the
// spell, and the dominant activity code grouped through "PCC1" and "PCC2".
#ifndef TALVIK_MODES_CRITICALCARE_PCC_PROCESSOR_H_
#define TALVIK_MODES_CRITICALCARE_PCC_PROCESSOR_H_

#include <memory>

#include "modes/criticalcare/pcc_hierarchy_logic.h"
#include "modes/listed_fields_mode.h"
#include "refdata/reference_data.h"
#include "rules/rule_evaluator.h"
#include "validation/episode_validator.h"

namespace talvik {

class PCCProcessor final : public ListedFieldsMode {
 public:
  PCCProcessor();
  ~PCCProcessor() override;
  PCCProcessor(const PCCProcessor&) = delete;
  PCCProcessor& operator=(const PCCProcessor&) = delete;

  const char* Name() const override { return "PCC"; }
  const char* Description() const override { return "Paediatric Critical Care (PCC)"; }
  bool Prepare(const ReferenceData& data) override;
  // The spell succeeds when every episode ended without errors.
  bool Process(SpellRecord& spell) override;
  int32_t MaxEpisodes() const override { return 87; }
  bool HideSpellOutput() const override { return true; }

 private:
  // The dates, the upper-cased codes and the validator's rules; false when the
  // episode may not be grouped (always, before the first preparation).
  bool check(EpisodeRecord& episode) const;

  std::unique_ptr<EpisodeValidator> validator_;  // absent until the first Prepare
  RuleEvaluator evaluator_;
  PCCHierarchyLogic step_;
};

}  // namespace talvik

#endif  // TALVIK_MODES_CRITICALCARE_PCC_PROCESSOR_H_
