/*
 * Groups an episode on its best-ranked activity code, then on the HRG that gives, and last checks
 * whether a long run calls for another code. Call prepare first, then group once per episode in
 * spell order, because the caller's run counters carry over from one episode to the next. The
 * methods pass results through the record: chooseDominant sets "DomCC", groupAt sets "HRG", and
 * limitRun reads both and may call the two again.
 */
#include "modes/criticalcare/pcc_hierarchy_logic.h"

#include <cstdint>
#include <optional>
#include <string>

#include "model/grouping_codes.h"
#include "model/grouping_trace.h"
#include "model/item_names.h"
#include "rules/highest_ranked_code.h"

namespace talvik {

namespace {

// Episodes of a run that keep their code; later ones are regrouped.
constexpr int64_t kRunLimit = 90;
// A code ranked 0 (or less) is never dominant.
constexpr int32_t kNeverDominant = 0;

}  // namespace

bool PCCHierarchyLogic::prepare(const RuleEvaluator& evaluator, const ReferenceData& data) {
  ranks_ = nullptr;
  activity_ = TriggerStep();
  refinement_ = TriggerStep();
  const ValueList* ranks = data.list("PCCHier");
  if (ranks == nullptr) return false;
  if (!activity_.prepare(evaluator, data, "PCC1", "CCAC") ||
      !refinement_.prepare(evaluator, data, "PCC2", "HRG6")) {
    activity_ = TriggerStep();
    refinement_ = TriggerStep();
    return false;
  }
  // Set last, since prepared() tests this pointer alone: a failed call leaves the step unbound.
  ranks_ = ranks;
  return true;
}

const std::string* PCCHierarchyLogic::chooseDominant(EpisodeRecord& episode,
                                                     size_t& position) const {
  const StringList* codes = episode.findArray(items::kCcac);
  if (codes == nullptr) return nullptr;
  const std::optional<RankedCode> best = HighestRankedCode(*codes, *ranks_, kNeverDominant);
  if (!best) return nullptr;
  position = best->position;
  const std::string* dominant = &(*codes)[position];
  std::string& chosen = episode.item(items::kDomCc);
  chosen = *dominant;
  if (episode.trace != nullptr) {
    episode.trace->addValue(
        std::string(items::kDomCc), *dominant,
        "the highest PCCHier rank (" + std::to_string(best->rank) + ") among the CCAC codes");
    episode.trace->addCode(items::kCcac.text(), static_cast<int32_t>(position + 1), *dominant,
                           CodeRole::kGroupedOn, "Dominant activity", "the highest rank");
  }
  // Points at the "DomCC" item, not the "CCAC" element, so replacing codes in the list leaves the
  // caller's reference intact.
  return &chosen;
}

void PCCHierarchyLogic::groupAt(EpisodeRecord& episode, size_t position,
                                const std::string& code) const {
  // Counts from 0, while the trace counts from 1. Written before the match, so it stays even when
  // no row is found.
  episode.setItem(items::kGateTriggerPos, std::to_string(position));
  // The paediatric rules name "Procedure" as the gate field, not "CCAC".
  episode.setItem(items::kGateTriggerField, "Procedure");
  const TriggerRow* row = activity_.match(episode, code, /*excludeDgvp=*/true);
  if (row == nullptr) return;

  episode.setItem(items::kHrg, row->hrg);
  if (row->code2.starts_with(kErrorCodePrefix)) episode.setItem(items::kHrgError, row->code2);
  // An HRG "XB06Z" is looked up as "XB06"; without a match the first HRG stands.
  const TriggerRow* refined =
      refinement_.match(episode, row->hrg.substr(0, 4), /*excludeDgvp=*/true);
  if (refined != nullptr) episode.setItem(items::kHrg, refined->hrg);
}

void PCCHierarchyLogic::limitRun(EpisodeRecord& episode, const GroupedOn& grouped,
                                 std::string_view code, std::string_view replacement,
                                 int64_t& run) const {
  if (grouped.hrg != "XB06Z" || grouped.dominant != code) {
    run = 0;
    return;
  }
  // Day 90 returns here and day 91 goes on. The counter is not reset by the regrouping, so day 92
  // is replaced too.
  if (++run <= kRunLimit) return;
  // Every occurrence is replaced, or the old code could be chosen again below.
  for (std::string& element : episode.array(items::kCcac)) {
    if (element == code) element = replacement;
  }
  if (episode.trace != nullptr) {
    episode.trace->addStep("Run of days", "",
                           "day " + std::to_string(run) + " of activity " + std::string(code) +
                               " at XB06Z: beyond " + std::to_string(kRunLimit) +
                               " days it counts as " + std::string(replacement));
  }
  size_t position = 0;
  // The whole list is ranked again, so the replacement becomes dominant only if no other code
  // outranks it.
  if (const std::string* dominant = chooseDominant(episode, position)) {
    groupAt(episode, position, *dominant);
  }
}

bool PCCHierarchyLogic::group(EpisodeRecord& episode, PCCActivityRuns& runs) const {
  if (!prepared()) return false;
  size_t position = 0;
  const std::string* dominant = chooseDominant(episode, position);
  if (dominant == nullptr) return false;
  groupAt(episode, position, *dominant);
  // Looked up once for both runs. Regrouping changes the values in place, and
  // only an episode at XB06Z is regrouped, so an HRG absent here stays absent.
  const GroupedOn grouped{episode.itemOrEmpty(items::kHrg), *dominant};
  // The second call sees what the first regrouped: once "DomCC" has become "57", the run of "53"
  // ends.
  limitRun(episode, grouped, "52", "57", runs.count52);
  limitRun(episode, grouped, "53", "58", runs.count53);
  return true;
}

}  // namespace talvik
