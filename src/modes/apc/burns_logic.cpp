/*
 * Finds the burns candidate in two passes: the Core7 groups give a first HRG, then the second code
 * of the matched row may lead to a Core3 row whose HRG replaces it. An HRG starting with U ends
 * the work after the first pass. A record that matches no group gets no candidate and still counts
 * as success.
 */
#include "modes/apc/burns_logic.h"

#include "model/grouping_codes.h"
#include "model/item_names.h"
#include "rules/rule_trace.h"

namespace talvik {

bool BurnsLogic::prepare(const RuleEvaluator& evaluator, const ReferenceData& data) {
  *this = BurnsLogic();
  groups_ = data.triggerGroups("Core7", "Default", "0");
  refinements_ = data.triggerItems("Core3", "HRG6");
  if (groups_ == nullptr || refinements_ == nullptr) {
    *this = BurnsLogic();
    return false;
  }
  evaluator_ = &evaluator;
  return true;
}

bool BurnsLogic::group(EpisodeRecord& record) const {
  if (evaluator_ == nullptr) return false;
  TriggerMatch match;
  if (!evaluator_->matchTrigger(record, *groups_, match, false)) return true;
  const TriggerRow& row = *match.row;
  if (row.hrg.starts_with('U')) {
    // Only the unspecified burn adds an error here; other U rows just set the candidate, which the
    // episode's HRG selection treats as an error HRG.
    if (row.code2 == kCodeUnspecifiedBurn) {
      record.errors.emplace_back(items::kDiagnosis, "", kMessageUZ15, kSectionEpisode);
    }
    record.setItem(items::kBurnHrg, row.hrg);
    if (record.trace != nullptr) {
      TraceMatch(record, "Burns chapter", "Core7 Default", match, "BurnHRG " + row.hrg);
      if (row.code2 == kCodeUnspecifiedBurn) {
        TraceCode(record, items::kDiagnosis, 0, CodeRole::kInvalid, MessageText(kMessageUZ15));
      }
    }
    return true;
  }
  // Set before the refinement, so that it stands when the second code has no Core3 rows or none of
  // them matches.
  record.setItem(items::kBurnHrg, row.hrg);
  if (record.trace != nullptr) {
    TraceMatch(record, "Burns chapter", "Core7 Default", match, "BurnHRG " + row.hrg);
  }
  auto found = refinements_->find(row.code2);
  TriggerMatch refined;
  if (found != refinements_->end() &&
      evaluator_->matchTrigger(record, found->second, refined, false)) {
    record.setItem(items::kBurnHrg, refined.row->hrg);
    if (record.trace != nullptr) {
      TraceMatch(record, "Burns chapter", "Core3 HRG6 " + row.code2, refined,
                 "BurnHRG " + refined.row->hrg);
    }
  }
  return true;
}

}  // namespace talvik
