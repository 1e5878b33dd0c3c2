// APCProcessor: the "APC" grouping mode. An admitted spell of up to 87
// consultant episodes: every episode is validated, gets its duration items and
// its unbundled HRGs, and its core HRG from the trauma, burns, procedure, global
// exception and diagnosis chapters; then the spell is reported through its only
// episode, or merged from its episodes and grouped again around the dominant one.
#ifndef TALVIK_MODES_APC_APC_PROCESSOR_H_
#define TALVIK_MODES_APC_APC_PROCESSOR_H_

#include <memory>

#include "model/records.h"
#include "modes/apc/bp_logic.h"
#include "modes/apc/burns_logic.h"
#include "modes/apc/global_exception_logic.h"
#include "modes/apc/pbc_logic.h"
#include "modes/apc/spc_logic.h"
#include "modes/apc/spell_hierarchy_logic.h"
#include "modes/apc/trauma_logic.h"
#include "modes/apc/unbundled_logic.h"
#include "modes/listed_fields_mode.h"
#include "refdata/reference_data.h"
#include "rules/code_delete_logic.h"
#include "rules/combination_logic.h"
#include "rules/diagnosis_hrg_logic.h"
#include "rules/procedure_hrg_logic.h"
#include "rules/rule_evaluator.h"
#include "validation/episode_validator.h"
#include "validation/spell_validator.h"

namespace talvik {

class APCProcessor final : public ListedFieldsMode {
 public:
  APCProcessor();
  ~APCProcessor() override;
  APCProcessor(const APCProcessor&) = delete;
  APCProcessor& operator=(const APCProcessor&) = delete;

  const char* Name() const override { return "APC"; }
  const char* Description() const override { return "Admitted Patient Care (APC)"; }
  // Stops at the first step that cannot find what it needs; the steps after it
  // stay unprepared and the field lists empty.
  bool Prepare(const ReferenceData& data) override;
  // Always true: failures become errors and the error HRG.
  bool Process(SpellRecord& spell) override;
  int32_t MaxEpisodes() const override { return 87; }
  bool HideSpellOutput() const override { return false; }

  // APC's own checks (identifier, diagnoses, upper-casing), then the episode
  // validator; false when either found something or the mode is unprepared.
  bool validateEpisode(EpisodeRecord& episode) const;
  // Every episode succeeded and the spell validator found nothing.
  bool validateSpell(SpellRecord& spell) const;
  // "SpellReportFlag", "ProcedureOld", "EpiDurValue", the net "EpiDur",
  // "EpiDurArray" and "ReportingEpiDur".
  static void prepareEpisodeDurations(EpisodeRecord& episode);
  // "AgeType", "AdmiType" and "AdmiTypeNE" from "PSSAge", "PSSCLASSPAT" and
  // "ADMIMETH".
  static void deriveAdmissionItems(EpisodeRecord& record);
  // The diagnoses that rules on lists named "_CC" read: the primary diagnosis and
  // the secondary ones that do not merely repeat or subdivide it.
  static void deriveDiagnosisCC(EpisodeRecord& record);
  // "HRG" and "GroupingMethodFlag" from the first chapter candidate, in the order
  // trauma, burns, procedure, global exception, diagnosis; "UZ01Z" and "U" when
  // the record has errors, a candidate is an error HRG or none is set.
  static void selectEpisodeHrg(EpisodeRecord& record);

 private:
  void buildValidators(const ReferenceData& data);
  void groupEpisode(EpisodeRecord& episode) const;
  void groupOneEpisodeSpell(SpellRecord& spell) const;
  void groupMergedSpell(SpellRecord& spell, bool allEpisodesOk) const;
  // Appends the episodes' procedures to the spell's, with their sources.
  static void mergeProcedures(SpellRecord& spell);
  // Runs the "BP" step with the procedures as received in place of the grouped
  // ones.
  void groupBp(EpisodeRecord& record) const;

  std::unique_ptr<EpisodeValidator> episodeValidator_;
  std::unique_ptr<SpellValidator> spellValidator_;
  CodeDeleteLogic codeDeleteLogic_;
  CombinationLogic combinationLogic_;
  UnbundledLogic unbundledLogic_;
  SPCLogic spcLogic_;
  ProcedureHRGLogic procedureHrgLogic_;
  RuleEvaluator ruleEvaluator_;
  TraumaLogic traumaLogic_;
  BurnsLogic burnsLogic_;
  GlobalExceptionLogic globalExceptionLogic_;
  DiagnosisHRGLogic diagnosisHrgLogic_;
  PBCLogic episodePbcLogic_;
  PBCLogic spellPbcLogic_;
  SpellHierarchyLogic spellHierarchyLogic_;
  BPLogic bpLogic_;
};

}  // namespace talvik

#endif  // TALVIK_MODES_APC_APC_PROCESSOR_H_
