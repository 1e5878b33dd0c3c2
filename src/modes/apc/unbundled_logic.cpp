/*
 * Collects an episode's unbundled HRGs by walking its procedures in order and matching each
 * against two lists of hierarchies, with the treatment function tried once along the way. prepare
 * folds both lists into one map from code to candidates; group looks each procedure up there,
 * tryList stops at the first candidate that matches, and handleMatch records the HRG and then has
 * the consumed codes emptied. The helpers share the record and a result flag that starts true and
 * is only ever lowered. prepare must succeed first, and the tables, evaluator and deleter it
 * points to must outlive the calls to group.
 */
#include "modes/apc/unbundled_logic.h"

#include <charconv>
#include <string>

#include "model/grouping_codes.h"
#include "model/item_names.h"
#include "rules/rule_trace.h"

namespace talvik {

// deleter_ and evaluator_ are bound last, so after an early return group still finds them null and
// refuses to run.
bool UnbundledLogic::prepare(const CodeDeleteLogic& deleter, const RuleEvaluator& evaluator,
                             const ReferenceData& data) {
  // A failed preparation must leave nothing bound to these or earlier tables.
  *this = UnbundledLogic();
  for (Entry& entry : firstList_) {
    entry.values = data.triggerItems(std::string(entry.name), "OPCS");
    if (entry.values == nullptr) return false;
  }
  if (data.triggers().find(std::string(treatment_.name)) != data.triggers().end()) {
    treatment_.values = data.triggerItems(std::string(treatment_.name), "TRETSPEF");
    if (treatment_.values == nullptr) return false;
  }
  for (Entry& entry : secondList_) {
    entry.values = data.triggerItems(std::string(entry.name), "OPCS");
    if (entry.values == nullptr) return false;
  }
  // Numbers run over both lists, 0 to 4 for the first and 5 to 8 for the second, so h = 6 is
  // secondList_[1], "URadiot2". Filling in this order keeps each code's candidates in hierarchy
  // order, which decides the one tried first. kSecondList must equal the size of firstList_.
  for (uint8_t h = 0; h < firstList_.size() + secondList_.size(); ++h) {
    const Entry& entry = h < kSecondList ? firstList_[h] : secondList_[h - kSecondList];
    for (const auto& [code, groups] : *entry.values) candidates_[code].push_back({h, &groups});
  }
  deleter_ = &deleter;
  evaluator_ = &evaluator;
  return true;
}

const UnbundledLogic::Candidates* UnbundledLogic::candidatesOf(const std::string& code) const {
  auto found = candidates_.find(code);
  return found == candidates_.end() ? nullptr : &found->second;
}

// An error row lowers the result but does not stop the loop, so later procedures are still grouped
// and consumed.
bool UnbundledLogic::group(EpisodeRecord& record) const {
  if (evaluator_ == nullptr || deleter_ == nullptr) return false;
  bool result = true;
  bool treatmentPending = true;
  StringList& procedures = record.array(items::kProcedure);
  record.setItem(items::kGateTriggerField, "Procedure");
  // Map entries stay where they are while other items are added.
  std::string& position = record.item(items::kGateTriggerPos);

  // Deletion only empties entries, so the size is fixed and positions keep their
  // meaning; an entry emptied by an earlier match is passed over.
  for (size_t i = 0; i < procedures.size(); ++i) {
    if (procedures[i].empty()) continue;
    char digits[24];
    position.assign(digits, std::to_chars(digits, digits + sizeof digits, i).ptr);
    const Candidates* candidates = candidatesOf(procedures[i]);
    // A match consumes the procedure: the second list then sees it emptied.
    if (tryList(record, procedures, i, candidates, true, result)) {
      candidates = candidatesOf(procedures[i]);
    }
    // Runs after the first non-empty procedure has been through the first list and before it meets
    // the second, which fixes where the treatment HRG falls among the appended HRGs.
    if (treatmentPending) {
      treatmentPending = false;
      groupTreatment(record, result);
    }
    tryList(record, procedures, i, candidates, false, result);
  }
  // Still pending here only when the loop met no non-empty procedure.
  if (treatmentPending) groupTreatment(record, result);
  return result;
}

bool UnbundledLogic::tryList(EpisodeRecord& record, StringList& procedures, size_t index,
                             const Candidates* candidates, bool firstList, bool& result) const {
  if (candidates == nullptr) return false;
  for (const Candidate& candidate : *candidates) {
    // One candidate vector serves both passes, so entries of the other list are skipped; hierarchy
    // 7 belongs to the second pass and becomes secondList_[2], "Urehab".
    if ((candidate.hierarchy < kSecondList) != firstList) continue;
    TriggerMatch match;
    const Entry& entry = firstList ? firstList_[candidate.hierarchy]
                                   : secondList_[candidate.hierarchy - kSecondList];
    if (!evaluator_->matchTrigger(record, *candidate.groups, match, false)) {
      if (record.trace != nullptr) {
        TraceNoMatch(record, "Unbundled", std::string(entry.name) + " OPCS", *candidate.groups,
                     "no row fired for " + procedures[index]);
      }
      continue;
    }
    handleMatch(record, procedures, entry, match, index, firstList, result);
    return true;
  }
  return false;
}

void UnbundledLogic::handleMatch(EpisodeRecord& record, StringList& procedures, const Entry& entry,
                                 const TriggerMatch& match, size_t index, bool firstList,
                                 bool& result) const {
  // Copied: the deletion below empties the procedure itself.
  const std::string code = procedures[index];
  const TriggerRow& row = *match.row;
  MessageCode message = kMessageNone;
  std::string given;  // what the row adds to "UnbundledHRG"
  if (row.hrg == kErrorHrg) {
    // Only first-list error rows can carry a message; one from the second list still fails the
    // result but adds no entry to the errors.
    if (firstList) {
      message = row.code2 == kCodeInvalidProcedure       ? kMessageUZ05
                : row.code2 == kCodePoorlyCodedProcedure ? kMessageUZ06
                                                         : kMessageNone;
    }
    given = row.hrg;
  } else if (entry.name == "Urehab") {
    // The days text is appended as it stands: "14" gives the HRG followed by "*14", while absent,
    // empty or "0" days give "*1".
    const std::string* days = record.findItem(items::kRehabilitationdays);
    const bool gave = days != nullptr && !days->empty() && *days != "0";
    given = row.hrg + "*" + (gave ? *days : std::string("1"));
  } else {
    given = row.hrg;
  }
  // Traced before the lists change, as the search read them.
  if (record.trace != nullptr) {
    TraceMatch(record, "Unbundled", std::string(entry.name) + " OPCS", match,
               code + " gives " + given);
    if (row.hrg == kErrorHrg) {
      TraceCode(record, items::kProcedure, index, CodeRole::kInvalid,
                message != kMessageNone ? MessageText(message) : "its row gives " + row.hrg);
    } else {
      TraceCode(record, items::kProcedure, index, CodeRole::kUnbundled, given);
    }
    TraceDeletedWithTrigger(record, *deleter_, index, match);
  }
  if (row.hrg == kErrorHrg) {
    result = false;
    if (message != kMessageNone) {
      record.errors.emplace_back(items::kProcedure, code, static_cast<int>(index), message,
                                 kSectionEpisode);
    }
  }
  record.array(items::kUnbundledHrg).push_back(std::move(given));
  // A combination code stands for procedures that were rewritten away; keep it
  // with the procedures as received.
  if (code.find('+') != std::string::npos) {
    StringList& received = record.array(items::kProcedureOld);
    received.push_back(code);
    if (record.trace != nullptr) {
      record.trace->setSource(items::kProcedureOld.text(), received.size() - 1,
                              record.trace->sourceOf(items::kProcedure.text(), index));
    }
  }
  // Kept last, because the trace calls above must read the procedures before they are emptied.
  deleter_->deleteTriggerProcedures(static_cast<int>(index), match, procedures);
}

// Nothing is consumed here, and an error HRG fails the result without adding an error entry, yet
// is still appended.
void UnbundledLogic::groupTreatment(EpisodeRecord& record, bool& result) const {
  if (treatment_.values == nullptr) return;
  const std::string& treatment = record.item(items::kTretspef);
  auto found = treatment_.values->find(treatment);
  if (found == treatment_.values->end()) return;
  TriggerMatch match;
  if (!evaluator_->matchTrigger(record, found->second, match, false)) return;
  if (match.row->hrg == kErrorHrg) result = false;
  // Traced before the list changes, as the search read it.
  if (record.trace != nullptr) {
    TraceMatch(record, "Unbundled", std::string(treatment_.name) + " TRETSPEF", match,
               "treatment function " + treatment + " gives " + match.row->hrg);
  }
  record.array(items::kUnbundledHrg).push_back(match.row->hrg);
}

}  // namespace talvik
