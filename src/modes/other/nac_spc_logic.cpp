/*
 * Adds a palliative care entry to the unbundled HRG list when the treatment specialty matches a
 * row, with the day count after an asterisk.
 */
#include "modes/other/nac_spc_logic.h"

#include <string>

#include "model/grouping_codes.h"
#include "model/item_names.h"

namespace talvik {

bool NACSPCLogic::prepare(const RuleEvaluator& evaluator, const ReferenceData& data) {
  return specialties_.prepare(evaluator, data, "USPC2", "TRETSPEF");
}

bool NACSPCLogic::group(EpisodeRecord& episode) const {
  if (!specialties_.prepared()) return false;
  const std::string* days = episode.findItem(items::kSpcdays);
  // Missing, blank and "0" all count as not given and are reported as one day: "3" ends the entry
  // in "*3", "0" in "*1".
  const bool given = days != nullptr && !days->empty() && *days != "0";
  const TriggerRow* row = specialties_.match(episode, episode.item(items::kTretspef), false);
  // "UZ99" marks a specialty that reports no palliative care HRG.
  if (row != nullptr && row->hrg != kNoHrg) {
    episode.array(items::kUnbundledHrg)
        .push_back(row->hrg + "*" + (given ? *days : std::string("1")));
  }
  return true;
}

}  // namespace talvik
