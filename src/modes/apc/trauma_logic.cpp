/*
 * Picks an episode's trauma HRG from its primary diagnosis, then lets the top-ranked procedure
 * replace it. The procedure step runs only after a diagnosis row has fired, so procedures alone
 * give no trauma HRG. Both steps share the gate trigger items on the record, which are rewritten
 * before each match. A successful prepare must come before group, and the evaluator and tables it
 * binds by pointer must stay alive while group is in use.
 */
#include "modes/apc/trauma_logic.h"

#include <cstdint>
#include <optional>
#include <string>

#include "model/item_names.h"
#include "rules/highest_ranked_code.h"
#include "rules/rule_trace.h"

namespace talvik {

namespace {

// Any procedure ranked 0 or more may be the dominant one.
constexpr int32_t kNoRank = -1;

}  // namespace

// evaluator_ is bound only after all three tables are found, so group can test that one pointer to
// know that preparation succeeded.
bool TraumaLogic::prepare(const RuleEvaluator& evaluator, const ReferenceData& data) {
  *this = TraumaLogic();
  icdTriggers_ = data.triggerItems("Core4", "ICD");
  opcsTriggers_ = data.triggerItems("Core4", "OPCS");
  procedureRanks_ = data.list("MTPH");
  if (icdTriggers_ == nullptr || opcsTriggers_ == nullptr || procedureRanks_ == nullptr) {
    *this = TraumaLogic();
    return false;
  }
  evaluator_ = &evaluator;
  return true;
}

// True means that the step ran, not that an HRG was found: a diagnosis without a trigger, a
// trigger without a firing row and a lack of ranked procedures all return true.
bool TraumaLogic::group(EpisodeRecord& record) const {
  if (evaluator_ == nullptr) return false;
  const StringList& diagnoses = record.array(items::kDiagnosis);
  if (diagnoses.empty()) return false;

  auto found = icdTriggers_->find(diagnoses.front());
  record.setItem(items::kGateTriggerPos, "0");
  record.setItem(items::kGateTriggerField, "Diagnosis");
  TriggerMatch match;
  if (found == icdTriggers_->end()) return true;
  if (!evaluator_->matchTrigger(record, found->second, match, false)) {
    if (record.trace != nullptr) {
      TraceNoMatch(record, "Trauma chapter", "Core4 ICD", found->second,
                   "no row fired for primary diagnosis " + diagnoses.front());
    }
    return true;
  }
  record.setItem(items::kTraumaHrg, match.row->hrg);
  if (record.trace != nullptr) {
    TraceMatch(record, "Trauma chapter", "Core4 ICD", match,
               "primary diagnosis " + diagnoses.front() + " gives TraumaHRG " + match.row->hrg);
    TraceCode(record, items::kDiagnosis, 0, CodeRole::kGroupedOn, "the primary diagnosis");
  }

  const StringList& procedures = record.array(items::kProcedure);
  const std::optional<RankedCode> best = HighestRankedCode(procedures, *procedureRanks_, kNoRank);
  if (!best) return true;

  record.setItem(items::kDomTraumaProcedure, procedures[best->position]);
  // From here the gate items name the procedure instead of the diagnosis; a best procedure at
  // index 2 leaves "2" and "Procedure", even when no row fires for it.
  record.setItem(items::kGateTriggerPos, std::to_string(best->position));
  record.setItem(items::kGateTriggerField, "Procedure");
  const std::string& dominant = record.itemOrEmpty(items::kDomTraumaProcedure);
  found = opcsTriggers_->find(dominant);
  const bool fired = found != opcsTriggers_->end() &&
                     evaluator_->matchTrigger(record, found->second, match, false);
  // When no procedure row fires, the HRG from the diagnosis stands.
  if (fired) record.setItem(items::kTraumaHrg, match.row->hrg);
  if (record.trace != nullptr) {
    if (fired) {
      TraceMatch(record, "Trauma chapter", "Core4 OPCS", match,
                 "dominant procedure " + dominant + " gives TraumaHRG " + match.row->hrg);
    } else if (found != opcsTriggers_->end()) {
      TraceNoMatch(record, "Trauma chapter", "Core4 OPCS", found->second,
                   "no row fired for dominant procedure " + dominant);
    }
    TraceRankedProcedures(record, best->position, fired ? CodeRole::kGroupedOn : CodeRole::kRead,
                          fired
                              ? "the dominant trauma procedure"
                              : "the dominant trauma procedure, for which no Core4 OPCS row fired",
                          "ranked for the dominant trauma procedure");
  }
  return true;
}

}  // namespace talvik
