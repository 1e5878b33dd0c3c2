/*
 * Restores the procedures and their trace sources, then looks up the main specialty; "ALT_HRG"
 * ends empty if the episode has errors or no usable row matches.
 */
#include "modes/other/alternative_hrg_logic.h"

#include <string>

#include "model/grouping_codes.h"
#include "model/grouping_trace.h"
#include "model/item_names.h"

namespace talvik {

bool AlternativeHRGLogic::prepare(const RuleEvaluator& evaluator, const ReferenceData& data) {
  return specialties_.prepare(evaluator, data, "Core6", "MAINSPEF");
}

bool AlternativeHRGLogic::group(EpisodeRecord& episode) const {
  if (!specialties_.prepared()) return false;
  // Done before the error check, so a failed episode gets its received procedures back too.
  episode.array(items::kProcedure) = episode.array(items::kProcedureOld);
  if (episode.trace != nullptr) {
    std::vector<CodeSource> received = episode.trace->sourcesOf(items::kProcedureOld.text());
    episode.trace->sourcesOf(items::kProcedure.text()) = std::move(received);
  }
  std::string& alternative = episode.item(items::kAltHrg);
  if (episode.errors.empty()) {
    const TriggerRow* row = specialties_.match(episode, episode.item(items::kMainspef), false);
    // A matched row that carries the error HRG counts as no match.
    if (row != nullptr && row->hrg != kErrorHrg) {
      alternative = row->hrg;
      return true;
    }
  }
  alternative.clear();
  return false;
}

}  // namespace talvik
