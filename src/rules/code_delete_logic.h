// CodeDeleteLogic: finds which procedure positions a rule set or trigger match
// used, and empties them (the entries stay, so positions keep their meaning).
#ifndef TALVIK_RULES_CODE_DELETE_LOGIC_H_
#define TALVIK_RULES_CODE_DELETE_LOGIC_H_

#include <string>

#include "model/records.h"
#include "refdata/reference_data.h"
#include "rules/procedure_marks.h"
#include "rules/rule_evaluator.h"

namespace talvik {

class CodeDeleteLogic {
 public:
  // Keeps "Approach" and "Site"; false when either is missing.
  bool prepare(const ReferenceData& data);

  // A key of "Approach" or "Site"; an empty code is neither.
  bool isApproachOrSiteCode(const std::string& code) const;

  // Adds the positions that the rule set's "Procedure" rules use.
  void markRuleProcedures(int triggerIndex, const RuleSet* rules, const StringList& procedures,
                          ProcedureMarks& marks, bool withTrailing) const;
  // Adds the positions used by a trigger match: its gate and row rules, the
  // trigger procedure and the approach and site codes that follow it.
  void markTriggerProcedures(int triggerIndex, const TriggerMatch& match,
                             const StringList& procedures, ProcedureMarks& marks) const;
  // Marks as above and empties every marked procedure.
  void deleteTriggerProcedures(int triggerIndex, const TriggerMatch& match,
                               StringList& procedures) const;

 private:
  bool ready_ = false;
  const ValueList* site_ = nullptr;
  const ValueList* approach_ = nullptr;
};

}  // namespace talvik

#endif  // TALVIK_RULES_CODE_DELETE_LOGIC_H_
