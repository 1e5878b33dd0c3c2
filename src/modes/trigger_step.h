// TriggerStep: a grouping step bound to one hierarchy and trigger item of the
// trigger table. Modes look a record's trigger value up in it and decide what
// the matched row's HRG and second code mean.
#ifndef TALVIK_MODES_TRIGGER_STEP_H_
#define TALVIK_MODES_TRIGGER_STEP_H_

#include <string>

#include "model/records.h"
#include "refdata/reference_data.h"
#include "rules/rule_evaluator.h"

namespace talvik {

class TriggerStep {
 public:
  // Binds the step; false (and unbound) when the hierarchy or item is missing.
  bool prepare(const RuleEvaluator& evaluator, const ReferenceData& data,
               const std::string& hierarchy, const std::string& item);
  bool prepared() const { return values_ != nullptr; }

  // The first row that fires for `value`, or null when the step is unbound, the
  // value has no entry or nothing matches.
  const TriggerRow* match(EpisodeRecord& record, const std::string& value, bool excludeDgvp) const;

 private:
  const RuleEvaluator* evaluator_ = nullptr;
  const TriggerValueMap* values_ = nullptr;
  std::string table_;  // "hierarchy item", for the trace
};

}  // namespace talvik

#endif  // TALVIK_MODES_TRIGGER_STEP_H_
