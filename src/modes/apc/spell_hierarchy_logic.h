// SpellHierarchyLogic: merges the episodes of an admitted spell into the spell
// record and chooses the dominant episode that stands for it: the first episode
// when it has a trauma HRG, else the episode of the highest-ranked procedure
// when that rank exceeds 2, else the episode whose primary diagnosis ranks
// highest, else the first. The spell takes its demographics, diagnoses and
// summed durations from the episodes.
#ifndef TALVIK_MODES_APC_SPELL_HIERARCHY_LOGIC_H_
#define TALVIK_MODES_APC_SPELL_HIERARCHY_LOGIC_H_

#include <cstddef>

#include "model/records.h"
#include "refdata/reference_data.h"

namespace talvik {

class SpellHierarchyLogic {
 public:
  // False when "ProcHier", "DiagHier" or "PNCO" is missing from the lists.
  bool prepare(const ReferenceData& data);
  // Expects the spell's merged "Procedure" with its `procedureSources`. False
  // when unprepared or the spell has no episodes.
  bool group(SpellRecord& spell) const;

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // The index of the episode holding the earliest of the highest-ranked merged
  // procedures when that rank exceeds 2, else kNone.
  size_t dominantByProcedure(const SpellRecord& spell) const;
  // True when the episode has no diagnosis listed in "PNCO".
  bool lacksPnco(const StringList* diagnoses) const;
  // Blanks repeats of the primary diagnosis and, when asked, the "PNCO" codes
  // of the spell's `diagnoses`, noting each on its trace.
  void cleanDiagnoses(const EpisodeRecord& spell, StringList& diagnoses, bool blankPnco) const;

  bool prepared_ = false;
  const ValueList* pnco_ = nullptr;
  const ValueList* diagnosisRanks_ = nullptr;  // "DiagHier"
  const ValueList* procedureRanks_ = nullptr;  // "ProcHier"
};

}  // namespace talvik

#endif  // TALVIK_MODES_APC_SPELL_HIERARCHY_LOGIC_H_
