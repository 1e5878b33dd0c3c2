// UnbundledLogic: the unbundled HRGs of an admitted episode. Each procedure is
// tried against the assessment, chemotherapy, drugs and radiology hierarchies,
// then against the radiotherapy, rehabilitation and renal ones; a procedure that
// triggers is consumed (emptied with the codes that belong to it), so the core
// HRG steps no longer see it. The treatment function is tried once against
// "UNPCC" when that hierarchy exists.
#ifndef TALVIK_MODES_APC_UNBUNDLED_LOGIC_H_
#define TALVIK_MODES_APC_UNBUNDLED_LOGIC_H_

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "refdata/code_table.h"
#include "refdata/reference_data.h"
#include "rules/code_delete_logic.h"
#include "rules/rule_evaluator.h"

namespace talvik {

class UnbundledLogic {
 public:
  // False when one of the procedure hierarchies lacks its trigger item "OPCS",
  // or "UNPCC" exists without "TRETSPEF". A missing "UNPCC" is tolerated.
  bool prepare(const CodeDeleteLogic& deleter, const RuleEvaluator& evaluator,
               const ReferenceData& data);
  // False when unprepared or when a row gave "UZ01Z"; the caller fails the
  // episode then.
  bool group(EpisodeRecord& record) const;

 private:
  struct Entry {
    const TriggerValueMap* values;
    std::string_view name;
  };
  // The groups one procedure code has in one procedure hierarchy; hierarchies
  // are numbered over both lists in order.
  struct Candidate {
    uint8_t hierarchy;
    const TriggerGroups* groups;
  };
  using Candidates = std::vector<Candidate>;
  static constexpr uint8_t kSecondList = 5;

  // Tries the candidates of one list in order; true when one matched.
  bool tryList(EpisodeRecord& record, StringList& procedures, size_t index,
               const Candidates* candidates, bool firstList, bool& result) const;
  const Candidates* candidatesOf(const std::string& code) const;
  // Appends the matched row's HRG and consumes the procedure at `index`.
  void handleMatch(EpisodeRecord& record, StringList& procedures, const Entry& entry,
                   const TriggerMatch& match, size_t index, bool firstList, bool& result) const;
  void groupTreatment(EpisodeRecord& record, bool& result) const;

  std::array<Entry, 5> firstList_{{{nullptr, "Uassess"},
                                   {nullptr, "UChem1"},
                                   {nullptr, "UChem2"},
                                   {nullptr, "UDrugs"},
                                   {nullptr, "URad"}}};
  Entry treatment_{nullptr, "UNPCC"};
  std::array<Entry, 4> secondList_{
      {{nullptr, "URadiot1"}, {nullptr, "URadiot2"}, {nullptr, "Urehab"}, {nullptr, "URenal"}}};
  const RuleEvaluator* evaluator_ = nullptr;
  const CodeDeleteLogic* deleter_ = nullptr;
  // Every code of the procedure hierarchies with its groups in each of them, so
  // that a procedure costs one lookup rather than one per hierarchy.
  CodeMap<Candidates> candidates_;
};

}  // namespace talvik

#endif  // TALVIK_MODES_APC_UNBUNDLED_LOGIC_H_
