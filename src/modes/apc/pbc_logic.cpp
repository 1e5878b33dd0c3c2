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
    record.insertItem(items::kPbc, kDefaultCategory);
    return false;
  }
  return groupValue(record, diagnoses.front());
}

bool PBCLogic::groupSpell(EpisodeRecord& spell) const {
  const std::string* primary = spell.findItem(items::kPDiag);
  if (evaluator_ == nullptr || primary == nullptr || primary->empty()) {
    spell.insertItem(items::kPbc, kDefaultCategory);
    return false;
  }
  return groupValue(spell, *primary);
}

bool PBCLogic::groupValue(EpisodeRecord& record, const std::string& diagnosis) const {
  auto found = icdTriggers_->find(diagnosis);
  TriggerMatch match;
  if (found != icdTriggers_->end() &&
      evaluator_->matchTrigger(record, found->second, match, false)) {
    record.insertItem(items::kPbc, "PBC" + match.row->hrg);
    if (record.trace != nullptr) {
      TraceMatch(record, "Programme budgeting", "PBC1 ICD", match,
                 diagnosis + " gives PBC" + match.row->hrg);
    }
  } else {
    record.insertItem(items::kPbc, kDefaultCategory);
    if (record.trace != nullptr) {
      record.trace->addStep("Programme budgeting", "PBC1 ICD", "",
                            "no row for " + diagnosis + ": " + kDefaultCategory);
    }
  }
  return true;
}

}  // namespace talvik
