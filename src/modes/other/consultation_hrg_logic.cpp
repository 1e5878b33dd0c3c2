/*
 * Settles the HRG of a consultation by trying its sources in a fixed order, where the first to
 * give a result wins: recorded errors, the procedure HRG already found, the highest-ranked
 * assessment, the default group and finally the attendance type. Whichever wins writes both the
 * HRG and the grouping method flag. The last source needs no table and cannot decline, so a
 * prepared step gives every episode an HRG. The step keeps pointers to the evaluator and into the
 * reference data, so both must outlive it or be followed by a new prepare.
 */
#include "modes/other/consultation_hrg_logic.h"

#include <string>
#include <string_view>

#include "model/grouping_codes.h"
#include "model/item_names.h"
#include "rules/rule_trace.h"

namespace talvik {

namespace {

// Assessment procedures all begin with this.
constexpr std::string_view kAssessmentPrefix = "X62";

}  // namespace

// Starts from a blank step, so a failed call also undoes an earlier successful one; prepared_ is
// set only once all the required tables are found.
bool ConsultationHRGLogic::prepare(const RuleEvaluator& evaluator, const ReferenceData& data) {
  *this = ConsultationHRGLogic();
  procHier_ = data.list("ProcHier");
  opcsTriggers_ = data.triggerItems("Core1", "OPCS");
  const TriggerValueMap* defaults = data.triggerItems("Core5", "Default");
  if (procHier_ == nullptr || opcsTriggers_ == nullptr || defaults == nullptr) return false;
  auto entry = defaults->find("0");
  // A missing "0" entry is no failure: the pointer stays null and groupDefault declines.
  if (entry != defaults->end()) defaultGroups_ = &entry->second;
  evaluator_ = &evaluator;
  prepared_ = true;
  return true;
}

bool ConsultationHRGLogic::group(EpisodeRecord& episode) const {
  if (!prepared_) return false;
  // Tested first, so errors override even a procedure HRG. The result is still true, as it tells
  // that the step ran, not that the episode was grouped well.
  if (!episode.errors.empty()) {
    episode.setItem(items::kHrg, kErrorHrg);
    episode.setItem(items::kGroupingMethodFlag, kFlagError);
    if (episode.trace != nullptr) {
      episode.trace->addVerdict(kErrorHrg, "validation or an earlier step found errors");
      // What the procedure chapter grouped on gave no HRG.
      for (TracedStep& step : episode.trace->steps) {
        if (step.step == "Procedure chapter") step.lost = true;
      }
    }
    return true;
  }
  const std::string* procedureHrg = episode.findItem(items::kProcHrg);
  if (procedureHrg != nullptr && !procedureHrg->empty()) {
    episode.setItem(items::kHrg, *procedureHrg);
    episode.setItem(items::kGroupingMethodFlag, kFlagProcedure);
    if (episode.trace != nullptr) {
      episode.trace->addStep("Consultation", "", "the procedure chapter's " + *procedureHrg);
    }
    return true;
  }
  // The default group is tried only when the assessment declines.
  if (groupAssessment(episode) || groupDefault(episode)) return true;
  groupAttendance(episode);
  return true;
}

// Declines when no assessment is ranked, the best one has no trigger entry or no row matches. The
// HRG and flag are written only after a match, so the next source starts with them untouched.
bool ConsultationHRGLogic::groupAssessment(EpisodeRecord& episode) const {
  const std::string* best = nullptr;
  // Starting below 0 lets a code ranked 0 win: ranks 0, 5, 5 pick the second procedure, and a lone
  // 0 is picked as well.
  int32_t bestRank = -1;
  for (const std::string& code : episode.array(items::kProcedure)) {
    if (!code.starts_with(kAssessmentPrefix)) continue;
    auto ranked = procHier_->find(code);
    // Strictly greater: of equal ranks the earlier procedure is kept.
    if (ranked != procHier_->end() && ranked->second > bestRank) {
      bestRank = ranked->second;
      best = &code;
    }
  }
  if (best == nullptr) return false;
  auto entry = opcsTriggers_->find(*best);
  // Only the best code is tried; a lower-ranked assessment does not step in for it.
  if (entry == opcsTriggers_->end()) return false;
  TriggerMatch match;
  if (!evaluator_->matchTrigger(episode, entry->second, match, false)) return false;
  // The error code is recorded beside the HRG and does not stop the grouping.
  if (match.row->code2.starts_with(kErrorCodePrefix))
    episode.setItem(items::kHrgError, match.row->code2);
  episode.setItem(items::kHrg, match.row->hrg);
  episode.setItem(items::kGroupingMethodFlag, kFlagProcedure);
  if (episode.trace != nullptr) {
    TraceMatch(episode, "Assessment", "Core1 OPCS", match,
               "the highest-ranked assessment " + *best + " gives " + match.row->hrg);
    const StringList& procedures = episode.array(items::kProcedure);
    for (size_t i = 0; i < procedures.size(); ++i) {
      // Compares addresses, not text, so of two equal codes only the chosen one is marked as
      // grouped on. This needs the list to stay unchanged since best was set.
      if (&procedures[i] == best) {
        TraceCode(episode, items::kProcedure, i, CodeRole::kGroupedOn,
                  "the highest-ranked assessment");
      } else if (procedures[i].starts_with(kAssessmentPrefix)) {
        TraceCode(episode, items::kProcedure, i, CodeRole::kRead,
                  "ranked for the highest-ranked assessment");
      }
    }
  }
  return true;
}

bool ConsultationHRGLogic::groupDefault(EpisodeRecord& episode) const {
  if (defaultGroups_ == nullptr) return false;
  TriggerMatch match;
  if (!evaluator_->matchTrigger(episode, *defaultGroups_, match, false)) return false;
  episode.setItem(items::kHrg, match.row->hrg);
  episode.setItem(items::kGroupingMethodFlag, kFlagGlobalException);
  if (episode.trace != nullptr) {
    TraceMatch(episode, "Default group", "Core5 Default", match, "gives " + match.row->hrg);
  }
  return true;
}

void ConsultationHRGLogic::groupAttendance(EpisodeRecord& episode) {
  const StringList& procedures = episode.array(items::kProcedure);
  size_t assessment = 0;
  // Stops at the first match and keeps its index for the trace; an index equal to the list size
  // means none was found.
  while (assessment < procedures.size() && procedures[assessment] != "X622" &&
         procedures[assessment] != "X623") {
    ++assessment;
  }
  const bool multiple = assessment < procedures.size();
  const std::string& firstAttendance = episode.itemOrEmpty(items::kFirstatt);
  const char* hrg;
  // The attendance picks the last letter and the assessment the number: "3" with "X622" gives
  // WF02D, without it WF01D.
  if (firstAttendance == "3") {
    hrg = multiple ? "WF02D" : "WF01D";
  } else if (firstAttendance == "4") {
    hrg = multiple ? "WF02C" : "WF01C";
  } else if (firstAttendance == "1") {
    hrg = multiple ? "WF02B" : "WF01B";
  } else {
    // Takes every other value, an empty one included.
    hrg = multiple ? "WF02A" : "WF01A";
  }
  episode.setItem(items::kHrg, hrg);
  episode.setItem(items::kGroupingMethodFlag, kFlagAttendance);
  if (episode.trace != nullptr) {
    episode.trace->addStep(
        "Consultation", "",
        std::string("FIRSTATT ") + (firstAttendance.empty() ? "not given" : firstAttendance) +
            (multiple ? " with a multiprofessional assessment" : "") + ": " + hrg);
    if (multiple) {
      TraceCode(episode, items::kProcedure, assessment, CodeRole::kGroupedOn,
                "the multiprofessional assessment");
    }
  }
}

}  // namespace talvik
