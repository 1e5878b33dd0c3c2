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
      if (!evaluator_->matchTrigger(episode, entry->second, match, false)) {
        if (episode.trace != nullptr) {
          TraceNoMatch(episode, "Unbundled", kHierarchyNames[h] + std::string(" OPCS"),
                       entry->second, "no row fired for " + code);
        }
        continue;
      }
      const TriggerRow& row = *match.row;
      const int index = static_cast<int>(i);
      MessageCode message = kMessageNone;
      std::string given;  // what the row adds to "UnbundledHRG"
      if (row.hrg == kErrorHrg) {
        message = row.code2 == kCodeInvalidProcedure       ? kMessageUZ05
                  : row.code2 == kCodePoorlyCodedProcedure ? kMessageUZ06
                                                           : kMessageNone;
        given = row.hrg;
      } else if (h == kRehabilitation) {
        const std::string* days = episode.findItem(items::kRehabilitationdays);
        const bool gave = days != nullptr && !days->empty() && *days != "0";
        given = row.hrg + "*" + (gave ? *days : std::string("1"));
      } else {
        given = row.hrg;
      }
      // Traced before the lists change, as the search read them.
      if (episode.trace != nullptr) {
        TraceMatch(episode, "Unbundled", kHierarchyNames[h] + std::string(" OPCS"), match,
                   code + " gives " + given);
        if (row.hrg == kErrorHrg) {
          TraceCode(episode, items::kProcedure, i, CodeRole::kInvalid,
                    message != kMessageNone ? MessageText(message) : "its row gives " + row.hrg);
        } else {
          TraceCode(episode, items::kProcedure, i, CodeRole::kUnbundled, given);
        }
        TraceDeletedWithTrigger(episode, *deleter_, i, match);
      }
      if (row.hrg == kErrorHrg) {
        result = false;
        if (message != kMessageNone) {
          episode.errors.emplace_back(items::kProcedure, code, index, message, kSectionEpisode);
        }
      }
      episode.array(items::kUnbundledHrg).push_back(std::move(given));
      // A combination code stands for procedures that were rewritten away; keep it
      // with the procedures as received.
      if (code.find('+') != std::string::npos) {
        StringList& received = episode.array(items::kProcedureOld);
        received.push_back(code);
        if (episode.trace != nullptr) {
          episode.trace->setSource(items::kProcedureOld.text(), received.size() - 1,
                                   episode.trace->sourceOf(items::kProcedure.text(), i));
        }
      }
      // Empties `code` itself, so it must be the last use of it.
      deleter_->deleteTriggerProcedures(index, match, procedures);
      break;
    }
  }
  return result;
}

}  // namespace talvik
