/*
 * Works out which entries of a procedure list a rule set or trigger match relied on, collecting
 * them as marks before anything is emptied. The rule scan repeats the search that each rule type
 * describes and adds positions to the caller's marks; the trigger version runs it for the gate and
 * the row, then adds the trigger and its run of approach and site codes. prepare must succeed
 * first, since until then the marking and deleting methods return without doing anything.
 */
#include "rules/code_delete_logic.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <cstddef>
#include <cstdint>

namespace talvik {

namespace {

const int32_t* ListValue(const ValueList* list, const std::string& code) {
  if (list == nullptr) return nullptr;
  auto it = list->find(code);
  return it == list->end() ? nullptr : &it->second;
}

bool Has(const ValueList* list, const std::string& code) {
  return list != nullptr && list->find(code) != list->end();
}

// The positions From..To (counted from 1) as a 0-based half-open index range.
size_t FirstIndex(const RuleDef& rule) {
  // From 2 and To 4 give the indexes 1 to 3: this returns 1 and EndIndex returns 4. A From below 1
  // starts at the first element.
  return rule.from < 1 ? 0 : static_cast<size_t>(rule.from) - 1;
}
size_t EndIndex(const RuleDef& rule, size_t size) {
  // A To below 1 gives an empty range, and a To of 99 on a list of 5 gives 5.
  return rule.to < 1 ? 0 : std::min(size, static_cast<size_t>(rule.to));
}

// Whether `triggerIndex` names an element of a list of `size` elements. Marks
// that are relative to the trigger need one; others do not.
bool IsElement(int triggerIndex, size_t size) {
  // The sign is tested first because a negative index would turn into a huge number when cast to
  // size_t.
  return triggerIndex >= 0 && static_cast<size_t>(triggerIndex) < size;
}

}  // namespace

// Keeps pointers to the lists inside `data`, which must therefore outlive this object's use. Both
// are set only once both lists are found, so a failed call leaves no half-prepared state.
bool CodeDeleteLogic::prepare(const ReferenceData& data) {
  ready_ = false;
  site_ = nullptr;
  approach_ = nullptr;
  const ValueList* approach = data.list("Approach");
  if (approach == nullptr) return false;
  const ValueList* site = data.list("Site");
  if (site == nullptr) return false;
  approach_ = approach;
  site_ = site;
  ready_ = true;
  return true;
}

bool CodeDeleteLogic::isApproachOrSiteCode(const std::string& code) const {
  return Has(approach_, code) || Has(site_, code);
}

void CodeDeleteLogic::markRuleProcedures(int triggerIndex, const RuleSet* rules,
                                         const StringList& procedures, ProcedureMarks& marks,
                                         bool withTrailing) const {
  if (!ready_ || rules == nullptr) return;
  const size_t size = procedures.size();
  // The marks only grow and are never reset here, so calls for several rule sets add up in one
  // set.
  if (marks.size() < size) marks.resize(size);

  for (const RuleDef& rule : *rules) {
    if (rule.dataItem != "Procedure") continue;
    switch (rule.type) {
      case RuleType::kDataItemInList: {
        // A listed main procedure may carry a trailing run of approach and site
        // codes, which belongs to it whatever To says.
        bool trailing = false;
        for (size_t i = FirstIndex(rule); i < size; ++i) {
          const std::string& code = procedures[i];
          if (trailing) {
            if (!isApproachOrSiteCode(code)) break;
            marks.set(i);
            continue;
          }
          // To is tested only outside a trailing run. With To 1 and the codes P, S, Q, where P is
          // listed and S is a site code, P and S are marked and Q ends the rule.
          if (i >= EndIndex(rule, size)) break;
          if (!Has(rule.list, code)) continue;
          marks.set(i);
          // A listed approach or site code is marked but starts no run, so the search simply goes
          // on after it.
          trailing = withTrailing && !isApproachOrSiteCode(code);
        }
        break;
      }

      case RuleType::kNestedDataItemInList: {
        // Only the last chain (a procedure valued 1 and what follows it) counts.
        boost::container::small_vector<size_t, 16> chain;
        // Level 1 looks for the head of a chain, level 2 for the codes that follow it. With P and
        // Q valued 1, S and T being site codes valued 2 and a threshold of 2, the list P, S, Q, T
        // first collects 0 and 1, drops them at Q and ends by marking 2 and 3.
        int level = 1;
        for (size_t i = FirstIndex(rule); i < EndIndex(rule, size); ++i) {
          const std::string& code = procedures[i];
          const int32_t* value = ListValue(rule.list, code);
          if (level == 2) {
            if (!isApproachOrSiteCode(code)) {
              chain.clear();
              level = 1;
            } else if (withTrailing || (value != nullptr && *value == level)) {
              chain.push_back(i);
            }
          }
          // Not an else branch: the code that has just ended one chain may itself be the head of
          // the next.
          if (level == 1 && value != nullptr && *value == 1) {
            chain.push_back(i);
            level = 2;
          }
          // With threshold 1 the scan stops right at the head, so only that is marked. The level
          // never passes 2, so a higher threshold lets the scan run to the end of the range.
          if (level > rule.threshold) break;
        }
        for (size_t i : chain) marks.set(i);
        break;
      }

      case RuleType::kRelDataItemInList: {
        if (!IsElement(triggerIndex, size)) break;
        for (size_t i = static_cast<size_t>(triggerIndex) + 1; i < size; ++i) {
          const std::string& code = procedures[i];
          if (!isApproachOrSiteCode(code)) break;
          // Marks at most one position: the first code of the run with withTrailing, otherwise the
          // first one found in the rule's list.
          if (withTrailing || Has(rule.list, code)) {
            marks.set(i);
            break;
          }
        }
        break;
      }

      case RuleType::kNextDataItemInList: {
        if (!IsElement(triggerIndex, size)) break;
        const size_t next = static_cast<size_t>(triggerIndex) + 1;
        // withTrailing takes the next code without looking at the list.
        if (next < size && (withTrailing || Has(rule.list, procedures[next]))) marks.set(next);
        break;
      }

      default:
        // The other types point at no procedure.
        break;
    }
  }
}

void CodeDeleteLogic::markTriggerProcedures(int triggerIndex, const TriggerMatch& match,
                                            const StringList& procedures,
                                            ProcedureMarks& marks) const {
  if (!ready_) return;
  const size_t size = procedures.size();
  if (marks.size() < size) marks.resize(size);
  markRuleProcedures(triggerIndex, match.group ? match.group->gate : nullptr, procedures, marks,
                     true);
  markRuleProcedures(triggerIndex, match.row ? match.row->rules : nullptr, procedures, marks, true);
  // An index outside the list still leaves the marks of the gate and row rules; only the trigger's
  // own part is skipped.
  if (!IsElement(triggerIndex, size)) return;
  marks.set(static_cast<size_t>(triggerIndex));
  // Earlier deletions leave empty entries inside a run; they do not end it.
  for (size_t i = static_cast<size_t>(triggerIndex) + 1; i < size; ++i) {
    if (procedures[i].empty()) continue;
    if (!isApproachOrSiteCode(procedures[i])) break;
    marks.set(i);
  }
}

void CodeDeleteLogic::deleteTriggerProcedures(int triggerIndex, const TriggerMatch& match,
                                              StringList& procedures) const {
  if (!ready_) return;
  // The marks are complete before any entry is cleared, because marking compares the codes
  // themselves and an emptied one would no longer match.
  ProcedureMarks marks(procedures.size());
  markTriggerProcedures(triggerIndex, match, procedures, marks);
  for (size_t i = marks.find_first(); i != ProcedureMarks::npos; i = marks.find_next(i)) {
    procedures[i].clear();
  }
}

}  // namespace talvik
