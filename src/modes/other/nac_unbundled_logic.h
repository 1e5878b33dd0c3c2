// NACUnbundledLogic: the procedure-driven unbundled HRGs of a non-admitted
// consultation. Each procedure is tried against nine unbundled hierarchies in a
// fixed order; the first match gives one entry of "UnbundledHRG" and consumes the
// procedures it used, so they are not looked at again.
#ifndef TALVIK_MODES_OTHER_NAC_UNBUNDLED_LOGIC_H_
#define TALVIK_MODES_OTHER_NAC_UNBUNDLED_LOGIC_H_

#include <array>

#include "model/records.h"
#include "refdata/reference_data.h"
#include "rules/code_delete_logic.h"
#include "rules/rule_evaluator.h"

namespace talvik {

class NACUnbundledLogic {
 public:
  // False when one of the nine hierarchies has no trigger item "OPCS".
  bool prepare(const CodeDeleteLogic& deleter, const RuleEvaluator& evaluator,
               const ReferenceData& data);
  // False when unprepared or when some procedure grouped to "UZ01Z".
  bool group(EpisodeRecord& episode) const;

 private:
  static constexpr size_t kHierarchyCount = 9;
  // Position of "Urehab", whose HRGs carry the rehabilitation days.
  static constexpr size_t kRehabilitation = 7;

  bool prepared_ = false;
  std::array<const TriggerValueMap*, kHierarchyCount> hierarchies_{};
  const RuleEvaluator* evaluator_ = nullptr;
  const CodeDeleteLogic* deleter_ = nullptr;
};

}  // namespace talvik

#endif  // TALVIK_MODES_OTHER_NAC_UNBUNDLED_LOGIC_H_
