/*
 * Assigns a programme budgeting category from one diagnosis code. Episodes supply the first entry
 * of their diagnosis list and spells their "PDiag" item, and both paths meet in one lookup that
 * writes either the matched category or the default. A spell therefore needs its primary diagnosis
 * set before it comes here.
 */
#include "modes/apc/pbc_logic.h"

#include "model/item_names.h"
#include "rules/rule_trace.h"

namespace talvik {

namespace {

// The category of activity that no diagnosis places.
constexpr char kDefaultCategory[] = "PBC02U1";

}  // namespace

bool PBCLogic::prepare(const RuleEvaluator& evaluator, const ReferenceData& data) {
  *this = PBCLogic();
  icdTriggers_ = data.triggerItems("PBC1", "ICD");
  if (icdTriggers_ == nullptr) return false;
  evaluator_ = &evaluator;
  return true;
}

bool PBCLogic::group(EpisodeRecord& record) const {
  const StringList& diagnoses = record.array(items::kDiagnosis);
  if (evaluator_ == nullptr || diagnoses.empty()) {
    // The default is written even when unprepared, so the record has a category although the call
    // returns false.
    record.insertItem(items::kPbc, kDefaultCategory);
    return false;
  }
  return groupValue(record, diagnoses.front(), 0);
}

bool PBCLogic::groupSpell(EpisodeRecord& spell) const {
  const std::string* primary = spell.findItem(items::kPDiag);
  if (evaluator_ == nullptr || primary == nullptr || primary->empty()) {
    spell.insertItem(items::kPbc, kDefaultCategory);
    return false;
  }
  // For the trace: the primary diagnosis leads the spell's list, as the
  // dominant episode's.
  size_t position = 0;
  const StringList* diagnoses =
      spell.trace != nullptr ? spell.findArray(items::kDiagnosis) : nullptr;
  // Without a trace the walk is skipped and the position stays 0, which does no harm because only
  // trace calls use it.
  while (diagnoses != nullptr && position < diagnoses->size() &&
         (*diagnoses)[position] != *primary) {
    ++position;
  }
  return groupValue(spell, *primary, position);
}

bool PBCLogic::groupValue(EpisodeRecord& record, const std::string& diagnosis,
                          size_t position) const {
  // Returns true for the default as well, because a lookup took place. Finding the code is not
  // enough: one of its rows must also match the record.
  auto found = icdTriggers_->find(diagnosis);
  TriggerMatch match;
  if (found != icdTriggers_->end() &&
      evaluator_->matchTrigger(record, found->second, match, false)) {
    // Row values lack the prefix that the default already carries: a row value of 02A would become
    // PBC02A.
    record.insertItem(items::kPbc, "PBC" + match.row->hrg);
    if (record.trace != nullptr) {
      TraceMatch(record, "Programme budgeting", "PBC1 ICD", match,
                 diagnosis + " gives PBC" + match.row->hrg);
      TraceCode(record, items::kDiagnosis, position, CodeRole::kGroupedOn,
                "gives PBC" + match.row->hrg);
    }
  } else {
    record.insertItem(items::kPbc, kDefaultCategory);
    if (record.trace != nullptr) {
      const std::string outcome = "no row for " + diagnosis + ": " + kDefaultCategory;
      // Keeps two cases apart in the trace: the code has rows but none matched, or the code has no
      // rows at all.
      if (found != icdTriggers_->end()) {
        TraceNoMatch(record, "Programme budgeting", "PBC1 ICD", found->second, outcome);
      } else {
        record.trace->addStep("Programme budgeting", "PBC1 ICD", outcome);
      }
    }
  }
  return true;
}

}  // namespace talvik
