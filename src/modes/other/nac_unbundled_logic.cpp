#include "modes/other/nac_unbundled_logic.h"

#include <string>

#include "model/grouping_codes.h"
#include "model/item_names.h"
#include "rules/rule_trace.h"

namespace talvik {

namespace {

// Tried in this order; the first that matches a procedure wins.
const std::array<std::string, 9> kHierarchyNames = {
    "Uassess", "UChem1", "UChem2", "UDrugs", "URad", "URadiot1", "URadiot2", "Urehab", "URenal"};

}  // namespace

bool NACUnbundledLogic::prepare(const CodeDeleteLogic& deleter, const RuleEvaluator& evaluator,
                                const ReferenceData& data) {
  deleter_ = &deleter;
  evaluator_ = &evaluator;
  prepared_ = false;
  for (size_t i = 0; i < kHierarchyCount; ++i) {
    hierarchies_[i] = data.triggerItems(kHierarchyNames[i], "OPCS");
    if (hierarchies_[i] == nullptr) return false;
  }
  prepared_ = true;
  return true;
}

bool NACUnbundledLogic::group(EpisodeRecord& episode) const {
  if (!prepared_) return false;
  bool result = true;
  StringList& procedures = episode.array(items::kProcedure);
  episode.setItem(items::kGateTriggerField, "Procedure");
  // Deletion only empties entries, so the size is fixed and positions keep their
  // meaning; an entry emptied by an earlier match is passed over.
  for (size_t i = 0; i < procedures.size(); ++i) {
    const std::string& code = procedures[i];
    if (code.empty()) continue;
    episode.setItem(items::kGateTriggerPos, std::to_string(i));
    for (size_t h = 0; h < kHierarchyCount; ++h) {
      auto entry = hierarchies_[h]->find(code);
      if (entry == hierarchies_[h]->end()) continue;
      TriggerMatch match;
      if (!evaluator_->matchTrigger(episode, entry->second, match, false)) continue;
      const TriggerRow& row = *match.row;
      const int index = static_cast<int>(i);
      StringList& unbundled = episode.array(items::kUnbundledHrg);
      MessageCode message = kMessageNone;
      if (row.hrg == kErrorHrg) {
        result = false;
        message = row.code2 == kCodeInvalidProcedure       ? kMessageUZ05
                  : row.code2 == kCodePoorlyCodedProcedure ? kMessageUZ06
                                                           : kMessageNone;
        if (message != kMessageNone) {
          episode.errors.emplace_back(items::kProcedure, code, index, message, kSectionEpisode);
        }
        unbundled.push_back(row.hrg);
      } else if (h == kRehabilitation) {
        const std::string* days = episode.findItem(items::kRehabilitationdays);
        const bool given = days != nullptr && !days->empty() && *days != "0";
        unbundled.push_back(row.hrg + "*" + (given ? *days : std::string("1")));
      } else {
        unbundled.push_back(row.hrg);
      }
      // A combination code stands for procedures that were rewritten away; keep it
      // with the procedures as received.
      if (code.find('+') != std::string::npos) episode.array(items::kProcedureOld).push_back(code);
      if (episode.trace != nullptr) {
        TraceMatch(episode, "Unbundled", kHierarchyNames[h] + std::string(" OPCS"), match,
                   code + " gives " + unbundled.back());
        if (row.hrg == kErrorHrg) {
          TraceCode(episode, items::kProcedure, i, CodeRole::kInvalid,
                    message != kMessageNone ? MessageText(message) : "its row gives " + row.hrg);
        } else {
          TraceCode(episode, items::kProcedure, i, CodeRole::kUnbundled, unbundled.back());
        }
        TraceDeletedWithTrigger(episode, *deleter_, i, match);
      }
      // Empties `code` itself, so it must be the last use of it.
      deleter_->deleteTriggerProcedures(index, match, procedures);
      break;
    }
  }
  return result;
}

}  // namespace talvik
