#include "modes/other/alternative_hrg_logic.h"

#include <string>

#include "model/grouping_codes.h"

namespace talvik {

bool AlternativeHrgLogic::prepare(const RuleEvaluator& evaluator, const ReferenceData& data) {
  return specialties_.prepare(evaluator, data, "Core6", "MAINSPEF");
}

bool AlternativeHrgLogic::group(EpisodeRecord& episode) const {
  if (!specialties_.prepared()) return false;
  episode.array("Procedure") = episode.array("ProcedureOld");
  std::string& alternative = episode.item("ALT_HRG");
  if (episode.errors.empty()) {
    const TriggerRow* row = specialties_.match(episode, episode.item("MAINSPEF"), false);
    if (row != nullptr && row->hrg != kErrorHrg) {
      alternative = row->hrg;
      return true;
    }
  }
  alternative.clear();
  return false;
}

}  // namespace talvik
