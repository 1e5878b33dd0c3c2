// PCCHierarchyLogic: the grouping step of paediatric critical care. It picks the
// highest-ranked activity code of an episode ("CCAC") through list "PCCHier",
// groups the episode on it through hierarchy "PCC1" and refines that HRG
// through "PCC2" (keyed by its first four characters). Long runs of episodes
// grouped "XB06Z" on code "52" or "53" are regrouped on "57" or "58" from the
// 91st episode on.
#ifndef TALVIK_MODES_CRITICALCARE_PCC_HIERARCHY_LOGIC_H_
#define TALVIK_MODES_CRITICALCARE_PCC_HIERARCHY_LOGIC_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "model/records.h"
#include "modes/trigger_step.h"
#include "refdata/reference_data.h"
#include "rules/rule_evaluator.h"

namespace talvik {

// The current runs of consecutive episodes of one spell grouped "XB06Z" on
// dominant code "52", respectively "53".
struct PCCActivityRuns {
  int64_t count52 = 0;
  int64_t count53 = 0;
};

class PCCHierarchyLogic {
 public:
  // Binds the step to "PCCHier", "PCC1" / "CCAC" and "PCC2" / "HRG6"; false
  // (and unbound) when any of them is missing.
  bool prepare(const RuleEvaluator& evaluator, const ReferenceData& data);
  bool prepared() const { return ranks_ != nullptr; }

  // Writes "DomCC", the gate trigger items, "HRG" and "HRG_ERROR", and carries
  // the runs on. False when the step is unbound or no code of the episode is
  // ranked, which changes nothing, the runs included.
  bool group(EpisodeRecord& episode, PCCActivityRuns& runs) const;

 private:
  // Writes "DomCC" when some code ranks above 0 and returns that item's value
  // (which stays in place in the record); null, and nothing written, otherwise.
  const std::string* chooseDominant(EpisodeRecord& episode, size_t& position) const;
  // Groups on `code`, the episode's "DomCC", at `position` in "CCAC".
  void groupAt(EpisodeRecord& episode, size_t position, const std::string& code) const;
  // The episode's "HRG" and "DomCC" as they stand (references into the record).
  struct GroupedOn {
    const std::string& hrg;
    const std::string& dominant;
  };

  // Counts the episode into the run of `code`, or ends the run; past 90
  // episodes the code is replaced and the episode grouped again.
  void limitRun(EpisodeRecord& episode, const GroupedOn& grouped, std::string_view code,
                std::string_view replacement, int64_t& run) const;

  const ValueList* ranks_ = nullptr;
  TriggerStep activity_;
  TriggerStep refinement_;
};

}  // namespace talvik

#endif  // TALVIK_MODES_CRITICALCARE_PCC_HIERARCHY_LOGIC_H_
