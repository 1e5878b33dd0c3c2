#include "modes/apc/unbundled_logic.h"

#include <string>

namespace talvik {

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
  deleter_ = &deleter;
  evaluator_ = &evaluator;
  return true;
}

bool UnbundledLogic::group(EpisodeRecord& record) const {
  if (evaluator_ == nullptr || deleter_ == nullptr) return false;
  bool result = true;
  bool treatmentPending = true;
  StringList& procedures = record.array("Procedure");
  record.setItem("GateTriggerField", "Procedure");

  auto tryList = [&](const auto& list, size_t index, bool firstList) {
    for (const Entry& entry : list) {
      auto found = entry.values->find(procedures[index]);
      if (found == entry.values->end()) continue;
      TriggerMatch match;
      if (!evaluator_->matchTrigger(record, found->second, match, false)) continue;
      handleMatch(record, entry, match, index, firstList, result);
      return;
    }
  };

  // Deletion only empties entries, so the size is fixed and positions keep their
  // meaning; an entry emptied by an earlier match is passed over.
  for (size_t i = 0; i < procedures.size(); ++i) {
    if (procedures[i].empty()) continue;
    record.setItem("GateTriggerPos", std::to_string(i));
    tryList(firstList_, i, true);
    if (treatmentPending) {
      treatmentPending = false;
      groupTreatment(record, result);
    }
    tryList(secondList_, i, false);
  }
  if (treatmentPending) groupTreatment(record, result);
  return result;
}

void UnbundledLogic::handleMatch(EpisodeRecord& record, const Entry& entry,
                                 const TriggerMatch& match, size_t index, bool firstList,
                                 bool& result) const {
  StringList& procedures = record.array("Procedure");
  // Copied: the deletion below empties the procedure itself.
  const std::string code = procedures[index];
  const TriggerRow& row = *match.row;
  StringList& unbundled = record.array("UnbundledHRG");
  if (row.hrg == "UZ01Z") {
    result = false;
    if (firstList) {
      const int position = static_cast<int>(index);
      if (row.code2 == "UZ05") {
        record.errors.emplace_back("Procedure", code, position, kMessageUZ05, kSectionEpisode);
      } else if (row.code2 == "UZ06") {
        record.errors.emplace_back("Procedure", code, position, kMessageUZ06, kSectionEpisode);
      }
    }
    unbundled.push_back(row.hrg);
  } else if (entry.name == "Urehab") {
    const std::string* days = record.findItem("REHABILITATIONDAYS");
    const bool given = days != nullptr && !days->empty() && *days != "0";
    unbundled.push_back(row.hrg + "*" + (given ? *days : std::string("1")));
  } else {
    unbundled.push_back(row.hrg);
  }
  // A combination code stands for procedures that were rewritten away; keep it
  // with the procedures as received.
  if (code.find('+') != std::string::npos) record.array("ProcedureOld").push_back(code);
  deleter_->deleteTriggerProcedures(static_cast<int>(index), match, procedures);
}

void UnbundledLogic::groupTreatment(EpisodeRecord& record, bool& result) const {
  if (treatment_.values == nullptr) return;
  const std::string& treatment = record.item("TRETSPEF");
  auto found = treatment_.values->find(treatment);
  if (found == treatment_.values->end()) return;
  TriggerMatch match;
  if (!evaluator_->matchTrigger(record, found->second, match, false)) return;
  if (match.row->hrg == "UZ01Z") result = false;
  record.array("UnbundledHRG").push_back(match.row->hrg);
}

}  // namespace talvik
