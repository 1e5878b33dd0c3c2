// ACCProcessor: the "ACC" grouping mode. One adult critical care period per
// episode: its unit function and organ-support day counts are validated, the
// period is grouped through hierarchy "ACC1" on "ACC_CCUF", and the length of
// the period ("Calc_CC_Days") and a day-count consistency marker ("Flag") are
// derived.
#ifndef TALVIK_MODES_CRITICALCARE_ACC_PROCESSOR_H_
#define TALVIK_MODES_CRITICALCARE_ACC_PROCESSOR_H_

#include <memory>

#include "modes/listed_fields_mode.h"
#include "modes/trigger_step.h"
#include "refdata/reference_data.h"
#include "rules/rule_evaluator.h"
#include "validation/episode_validator.h"

namespace talvik {

class ACCProcessor final : public ListedFieldsMode {
 public:
  ACCProcessor();
  ~ACCProcessor() override;
  ACCProcessor(const ACCProcessor&) = delete;
  ACCProcessor& operator=(const ACCProcessor&) = delete;

  const char* Name() const override { return "ACC"; }
  const char* Description() const override { return "Adult Critical Care (ACC)"; }
  bool Prepare(const ReferenceData& data) override;
  bool Process(SpellRecord& spell) override;
  int32_t MaxEpisodes() const override { return 1; }
  bool HideSpellOutput() const override { return true; }

 private:
  // Writes the HRG of the first "ACC1" row that fires; a row whose second code
  // is "UZ13" also marks the episode as an ACC grouping error.
  void group(EpisodeRecord& episode) const;

  std::unique_ptr<EpisodeValidator> validator_;  // absent until the first Prepare
  RuleEvaluator evaluator_;
  TriggerStep step_;
};

}  // namespace talvik

#endif  // TALVIK_MODES_CRITICALCARE_ACC_PROCESSOR_H_
