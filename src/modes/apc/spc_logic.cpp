/*
 * Adds at most one palliative care entry to the unbundled HRGs of a record. The treatment function
 * is tried first, and the fixed fallback value only when that search matches no row. Both paths
 * write the HRG and the number of days in the same form, and a record that matches neither is left
 * without an entry but still succeeds.
 */
#include "modes/apc/spc_logic.h"

#include <string>

#include "model/grouping_codes.h"
#include "model/item_names.h"
#include "rules/rule_trace.h"

namespace talvik {

namespace {

// The trigger value of the fallback hierarchy.
const std::string kFallbackValue = "SPC3";

}  // namespace

bool SPCLogic::prepare(const CodeDeleteLogic& deleter, const RuleEvaluator& evaluator,
                       const ReferenceData& data) {
  *this = SPCLogic();
  treatmentTriggers_ = data.triggerItems("USPC1", "TRETSPEF");
  if (treatmentTriggers_ == nullptr) return false;
  fallbackTriggers_ = data.triggerItems("USPC3", "SPC");
  if (fallbackTriggers_ == nullptr) return false;
  // Both pointers are set only after the two tables are found, so a failed preparation leaves
  // group() returning false.
  evaluator_ = &evaluator;
  deleter_ = &deleter;
  return true;
}

bool SPCLogic::group(EpisodeRecord& record) const {
  if (evaluator_ == nullptr || deleter_ == nullptr) return false;
  const std::string* given = record.findItem(items::kSpcdays);
  // Missing, empty and "0" days all count as one day; another value is used as received. An HRG X
  // with days "4" gives "X*4", and with "0" gives "X*1".
  const std::string days = given != nullptr && !given->empty() && *given != "0" ? *given : "1";

  const std::string& treatment = record.item(items::kTretspef);
  auto found = treatmentTriggers_->find(treatment);
  TriggerMatch match;
  if (found != treatmentTriggers_->end() &&
      evaluator_->matchTrigger(record, found->second, match, false)) {
    // Traced before the list changes, as the search read it.
    if (record.trace != nullptr) {
      TraceMatch(record, "Palliative care", "USPC1 TRETSPEF", match,
                 match.row->hrg == kNoHrg ? "no palliative care HRG"
                                          : "unbundled " + match.row->hrg + "*" + days);
    }
    // A matched row that carries the no-HRG value adds nothing, yet it still ends the search: the
    // return below keeps the fallback from adding an HRG that the treatment function has ruled
    // out.
    if (match.row->hrg != kNoHrg)
      record.array(items::kUnbundledHrg).push_back(match.row->hrg + "*" + days);
    return true;
  }
  found = fallbackTriggers_->find(kFallbackValue);
  // Reached both when the treatment function has no rows and when it has rows but none matches.
  // Here a no-HRG row is simply the end, as there is nothing further to try.
  if (found != fallbackTriggers_->end() &&
      evaluator_->matchTrigger(record, found->second, match, false) && match.row->hrg != kNoHrg) {
    if (record.trace != nullptr) {
      TraceMatch(record, "Palliative care", "USPC3 SPC", match,
                 "unbundled " + match.row->hrg + "*" + days);
    }
    record.array(items::kUnbundledHrg).push_back(match.row->hrg + "*" + days);
  }
  return true;
}

}  // namespace talvik
