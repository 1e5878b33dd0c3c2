/*
 * Sets the global exception candidate from the Core5 row that the evaluator matches. Without a
 * match the candidate stays unset and the call still succeeds, so false tells the caller about
 * preparation and not about the record.
 */
#include "modes/apc/global_exception_logic.h"

#include "model/item_names.h"
#include "rules/rule_trace.h"

namespace talvik {

bool GlobalExceptionLogic::prepare(const RuleEvaluator& evaluator, const ReferenceData& data) {
  *this = GlobalExceptionLogic();
  groups_ = data.triggerGroups("Core5", "Default", "0");
  if (groups_ == nullptr) return false;
  evaluator_ = &evaluator;
  return true;
}

bool GlobalExceptionLogic::group(EpisodeRecord& record) const {
  if (evaluator_ == nullptr) return false;
  TriggerMatch match;
  if (!evaluator_->matchTrigger(record, *groups_, match, false)) return true;
  // A U result is recorded both as an error and as the candidate. Either is enough for the
  // episode's selection to give UZ01Z, even when an earlier chapter set a valid candidate.
  if (match.row->hrg.starts_with('U')) {
    record.errors.emplace_back("EPISODE", "Global exception grouped to chaper U");
  }
  record.setItem(items::kExceptHrg, match.row->hrg);
  if (record.trace != nullptr) {
    TraceMatch(record, "Global exception", "Core5 Default", match, "ExceptHRG " + match.row->hrg);
    // An error group: the codes its rules found are what it rejects.
    if (match.row->hrg.starts_with('U')) {
      TraceCounted(record, CodeRole::kInvalid, "its row gives " + match.row->hrg);
    }
  }
  return true;
}

}  // namespace talvik
