/*
 * Picks one procedure by rank, then lets the Core1 OPCS trigger rows for that code supply the
 * candidate. group() needs a successful prepare(). It stores the chosen code, the trigger position
 * and the trigger field in the record before any rule runs, because the evaluator reads them from
 * there. An error row still yields a candidate and a true result; a missing trigger or no row that
 * holds gives false.
 */
#include "rules/procedure_hrg_logic.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "model/grouping_codes.h"
#include "model/grouping_error.h"
#include "model/item_names.h"
#include "rules/highest_ranked_code.h"
#include "rules/rule_trace.h"
#include "rules/trigger_position.h"

namespace talvik {

namespace {

// Any procedure ranked 0 or more may be the dominant one.
constexpr int32_t kNoRank = -1;

constexpr char kStep[] = "Procedure chapter";
constexpr char kRankedFor[] = "ranked for the dominant procedure";

}  // namespace

bool ProcedureHRGLogic::prepare(const RuleEvaluator& evaluator, const ReferenceData& data) {
  prepared_ = false;
  evaluator_ = nullptr;
  procHier_ = nullptr;
  opcsTriggers_ = nullptr;
  const TriggerValueMap* opcsTriggers = data.triggerItems("Core1", "OPCS");
  if (opcsTriggers == nullptr) return false;
  const ValueList* procHier = data.list("ProcHier");
  if (procHier == nullptr) return false;
  // The members are filled only once both lookups have succeeded, so a failed call leaves them
  // null and group() refuses to run.
  evaluator_ = &evaluator;
  procHier_ = procHier;
  opcsTriggers_ = opcsTriggers;
  prepared_ = true;
  return true;
}

bool ProcedureHRGLogic::group(EpisodeRecord& record) const {
  if (!prepared_) return false;
  const StringList& procedures = record.array(items::kProcedure);
  if (procedures.empty()) return false;

  // The dominant procedure. Empty entries and spell separators are simply not
  // in the list.
  const std::optional<RankedCode> dominant = HighestRankedCode(procedures, *procHier_, kNoRank);
  // For ranks 2, 5, 5 the second procedure wins: bestIndex is 1 and the trace shows position 2. A
  // list with no ranked code ends here, before DGVP is written.
  if (!dominant) return false;
  const size_t bestIndex = dominant->position;
  const std::string* best = &procedures[bestIndex];

  auto found = opcsTriggers_->find(*best);
  // Must be set before matchTrigger: called with true, its DataItemInList tests pass over the
  // first listed procedure equal to this one. With A, B, A and A dominant, a rule that lists only
  // A and covers all three positions holds through the third entry.
  record.item(items::kDgvp) = *best;
  if (record.trace != nullptr) {
    record.trace->addValue(std::string(items::kDgvp), *best,
                           "the highest ProcHier rank (" + std::to_string(dominant->rank) +
                               ") among the procedures, at position " +
                               std::to_string(bestIndex + 1));
  }
  SetTriggerPosition(record, bestIndex);
  record.item(items::kGateTriggerField) = items::kProcedure;
  TriggerMatch match;
  // The test for a missing trigger comes first, because found->second cannot be read then.
  if (found == opcsTriggers_->end() ||
      !evaluator_->matchTrigger(record, found->second, match, true)) {
    if (record.trace != nullptr) {
      const std::string outcome = "no row fired for dominant procedure " + *best;
      if (found != opcsTriggers_->end()) {
        TraceNoMatch(record, kStep, "Core1 OPCS", found->second, outcome);
      } else {
        record.trace->addStep(kStep, "Core1 OPCS", outcome);
      }
      TraceRankedProcedures(record, bestIndex, CodeRole::kRead,
                            "the dominant procedure, for which no row fired", kRankedFor);
    }
    // The dominant code and the trigger position stay in the record.
    return false;
  }
  const TriggerRow& row = *match.row;
  record.item(items::kProcHrg) = row.hrg;
  if (record.trace != nullptr) {
    TraceMatch(record, kStep, "Core1 OPCS", match,
               "dominant procedure " + *best + " gives ProcHRG " + row.hrg);
  }
  MessageCode message = kMessageNone;
  if (row.hrg.starts_with('U') || row.code2.starts_with(kErrorCodePrefix)) {
    // Only these two second codes report an error; another leaves kMessageNone, and the procedure
    // is traced as grouped on.
    message = row.code2 == kCodeInvalidProcedure       ? kMessageUZ05
              : row.code2 == kCodePoorlyCodedProcedure ? kMessageUZ06
                                                       : kMessageNone;
    if (message != kMessageNone) {
      record.errors.emplace_back(items::kProcedure, *best, static_cast<int32_t>(bestIndex), message,
                                 kSectionEpisode);
    }
  }
  if (record.trace != nullptr) {
    if (message != kMessageNone) {
      TraceRankedProcedures(record, bestIndex, CodeRole::kInvalid, MessageText(message),
                            kRankedFor);
    } else {
      TraceRankedProcedures(record, bestIndex, CodeRole::kGroupedOn, "the dominant procedure",
                            kRankedFor);
    }
  }
  return true;
}

}  // namespace talvik
