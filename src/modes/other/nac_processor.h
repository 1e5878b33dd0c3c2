// NACProcessor: the "NAC" grouping mode. An outpatient attendance is validated,
// its procedure combinations are rewritten, its unbundled HRGs derived, and its
// attendance HRG and alternative HRG chosen.
#ifndef TALVIK_MODES_OTHER_NAC_PROCESSOR_H_
#define TALVIK_MODES_OTHER_NAC_PROCESSOR_H_

#include <memory>

#include "modes/listed_fields_mode.h"
#include "modes/other/alternative_hrg_logic.h"
#include "modes/other/consultation_hrg_logic.h"
#include "modes/other/nac_spc_logic.h"
#include "modes/other/nac_unbundled_logic.h"
#include "rules/code_delete_logic.h"
#include "rules/combination_logic.h"
#include "rules/procedure_hrg_logic.h"
#include "rules/rule_evaluator.h"
#include "validation/episode_validator.h"

namespace talvik {

class NACProcessor final : public ListedFieldsMode {
 public:
  const char* Name() const override { return "NAC"; }
  const char* Description() const override { return "Non-Admitted Consultations (NAC)"; }
  bool Prepare(const ReferenceData& data) override;
  // False only when the mode has never been prepared.
  bool Process(SpellRecord& spell) override;
  int32_t MaxEpisodes() const override { return 1; }
  bool HideSpellOutput() const override { return true; }

 private:
  // Normalises the procedures and validates; true when nothing was found.
  bool checkEpisode(EpisodeRecord& episode) const;
  // False when the episode's HRG had to become the error HRG.
  bool groupEpisode(EpisodeRecord& episode) const;

  std::unique_ptr<EpisodeValidator> validator_;
  RuleEvaluator evaluator_;
  CodeDeleteLogic deleter_;
  CombinationLogic combination_;
  NACUnbundledLogic unbundled_;
  NACSPCLogic palliativeCare_;
  ProcedureHRGLogic procedureHrg_;
  ConsultationHRGLogic consultationHrg_;
  AlternativeHRGLogic alternativeHrg_;
};

}  // namespace talvik

#endif  // TALVIK_MODES_OTHER_NAC_PROCESSOR_H_
