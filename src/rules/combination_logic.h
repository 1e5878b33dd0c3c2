// CombinationLogic: rewrites a record's "Procedure" list where the Combination
// table has a row whose rules hold: the procedure becomes the row's code and the
// procedures the rules used are emptied.
#ifndef TALVIK_RULES_COMBINATION_LOGIC_H_
#define TALVIK_RULES_COMBINATION_LOGIC_H_

#include <vector>

#include "model/grouping_trace.h"
#include "model/records.h"
#include "refdata/code_table.h"
#include "refdata/reference_data.h"
#include "rules/code_delete_logic.h"
#include "rules/procedure_marks.h"
#include "rules/rule_evaluator.h"

namespace talvik {

class CombinationLogic {
 public:
  bool prepare(const CodeDeleteLogic& deleter, const RuleEvaluator& evaluator,
               const ReferenceData& data);
  // False (record untouched) when not ready.
  bool apply(EpisodeRecord& record) const;

 private:
  // Notes the replacement and the procedures it empties.
  static void traceCombination(const EpisodeRecord& record, const StringList& procedures,
                               size_t position, const TriggerRow& row, const ProcedureMarks& marks);

  bool ready_ = false;
  const RuleEvaluator* evaluator_ = nullptr;
  // The Combination table's rows by procedure code, in a table that looks a
  // code up by its packed word rather than by hashing its text.
  CodeMap<const std::vector<TriggerRow>*> combinations_;
  const CodeDeleteLogic* deleter_ = nullptr;
};

}  // namespace talvik

#endif  // TALVIK_RULES_COMBINATION_LOGIC_H_
