/*
 * Groups a critical care episode by its highest-ranked activity code. group picks that code from
 * the CCAC array, records it and its position on the episode, then matches it through the trigger
 * step; the row that fires supplies the HRG and possibly an error. prepare must succeed first,
 * with tables that outlive the calls to group.
 */
#include "modes/criticalcare/dominant_activity_logic.h"

#include <cstdint>
#include <optional>
#include <string>

#include "model/grouping_codes.h"
#include "model/grouping_trace.h"
#include "model/item_names.h"
#include "rules/highest_ranked_code.h"
#include "rules/rule_trace.h"

namespace talvik {

namespace {

// Any code ranked 0 or more may be the dominant one.
constexpr int32_t kNoRank = -1;

}  // namespace

// ranks_ is assigned last, so it stays null when either the list or the trigger step is not
// available.
bool DominantActivityLogic::prepare(const RuleEvaluator& evaluator, const ReferenceData& data) {
  ranks_ = nullptr;
  trigger_ = TriggerStep();
  const ValueList* ranks = data.list("NCCHier");
  if (ranks == nullptr) return false;
  if (!trigger_.prepare(evaluator, data, "NCC1", "CCAC")) return false;
  ranks_ = ranks;
  return true;
}

// False when unprepared or when no code is ranked; true once a dominant code exists, even if no
// row fires and no HRG is written.
bool DominantActivityLogic::group(EpisodeRecord& episode) const {
  if (!prepared()) return false;
  const StringList* codes = episode.findArray(items::kCcac);
  if (codes == nullptr) return false;

  const std::optional<RankedCode> best = HighestRankedCode(*codes, *ranks_, kNoRank);
  if (!best) return false;

  const size_t position = best->position;
  const std::string code = (*codes)[position];
  episode.setItem(items::kDomCc, code);
  if (episode.trace != nullptr) {
    episode.trace->addValue(
        std::string(items::kDomCc), code,
        "the highest NCCHier rank (" + std::to_string(best->rank) + ") among the CCAC codes");
    // The trace counts positions from 1 while the gate item counts from 0: the first code is 1
    // here and "0" there.
    episode.trace->addCode(items::kCcac.text(), static_cast<int32_t>(position + 1), code,
                           CodeRole::kGroupedOn, "Dominant activity", "the highest rank");
  }
  episode.setItem(items::kGateTriggerPos, std::to_string(position));
  episode.setItem(items::kGateTriggerField, "CCAC");
  const TriggerRow* row = trigger_.match(episode, code, /*excludeDgvp=*/true);
  if (row == nullptr) return true;

  episode.setItem(items::kHrg, row->hrg);
  // The HRG is already written, even for an error row. Two second codes add an episode error;
  // others with the error prefix only fill the HRG error item.
  const MessageCode message = row->code2 == kCodeNeonatalCriticalCareError ? kMessageUZ11
                              : row->code2 == kCodeCcacInappropriateForNcc ? kMessageUZ21
                                                                           : kMessageNone;
  if (message != kMessageNone) {
    episode.errors.emplace_back(items::kCcac, code, static_cast<int32_t>(position), message,
                                kSectionEpisode);
    if (episode.trace != nullptr) {
      TraceCode(episode, items::kCcac, position, CodeRole::kInvalid, MessageText(message));
    }
  } else if (row->code2.starts_with(kErrorCodePrefix)) {
    episode.setItem(items::kHrgError, row->code2);
  }
  return true;
}

}  // namespace talvik
