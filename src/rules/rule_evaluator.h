// RuleEvaluator: decides whether a rule set holds for a record and finds the first
// trigger row that fires. Each mode owns one and prepares it after every load.
#ifndef TALVIK_RULES_RULE_EVALUATOR_H_
#define TALVIK_RULES_RULE_EVALUATOR_H_

#include <cstdint>
#include <string>

#include "model/records.h"
#include "refdata/reference_data.h"

namespace talvik {

// The group and row of a trigger search; both null when nothing fired.
struct TriggerMatch {
  const TriggerGroup* group = nullptr;
  const TriggerRow* row = nullptr;
};

class RuleEvaluator {
 public:
  // Keeps the lists "Approach" and "Site"; false when either is missing.
  bool prepare(const ReferenceData& data);

  // False for a null rule set; otherwise true when every rule holds (an empty
  // set holds). Reading "GateTriggerField", "GateTriggerPos" or "DGVP" creates
  // them empty on the record when absent. A set that holds for a record with a
  // trace has its rules noted there (NoteFiredRules), as has a row that fires.
  bool evaluate(EpisodeRecord& record, const RuleSet* rules, bool excludeDgvp) const;

  // The first group whose gate holds and, within it, the first row whose rules
  // hold, in file order. A group whose rows all fail does not end the search.
  // For a record with a trace, each gate and row passed over is noted there
  // with the rule that did not hold (NoteTriedRow).
  bool matchTrigger(EpisodeRecord& record, const TriggerGroups& groups, TriggerMatch& match,
                    bool excludeDgvp) const;

  // True for an empty code or a code in "Approach" or "Site".
  bool isApproachOrSite(const std::string& code) const;

 private:
  class RuleSums;
  // `failing`, when given, is set to the rule that did not hold.
  bool evaluate(EpisodeRecord& record, const RuleSet* rules, bool excludeDgvp, RuleSums& sums,
                const RuleDef** failing = nullptr) const;
  bool evaluateRule(EpisodeRecord& record, const RuleDef& rule, bool excludeDgvp,
                    RuleSums& sums) const;

  const ValueList* approach_ = nullptr;
  const ValueList* site_ = nullptr;
};

}  // namespace talvik

#endif  // TALVIK_RULES_RULE_EVALUATOR_H_
