// ConsultationHRGLogic: chooses the attendance HRG of a non-admitted
// consultation: the procedure-driven candidate, else the best assessment
// procedure, else the default rule set, else a fixed table by attendance type.
// "GroupingMethodFlag" tells which of them gave the HRG.
#ifndef TALVIK_MODES_OTHER_CONSULTATION_HRG_LOGIC_H_
#define TALVIK_MODES_OTHER_CONSULTATION_HRG_LOGIC_H_

#include "model/records.h"
#include "refdata/reference_data.h"
#include "rules/rule_evaluator.h"

namespace talvik {

class ConsultationHRGLogic {
 public:
  // False when the list "ProcHier", trigger item "OPCS" of "Core1" or trigger
  // item "Default" of "Core5" is missing.
  bool prepare(const RuleEvaluator& evaluator, const ReferenceData& data);
  // False when unprepared; otherwise writes "HRG" and "GroupingMethodFlag".
  bool group(EpisodeRecord& episode) const;

 private:
  // The highest-ranked assessment procedure and its HRG, when one fires.
  bool groupAssessment(EpisodeRecord& episode) const;
  bool groupDefault(EpisodeRecord& episode) const;
  static void groupAttendance(EpisodeRecord& episode);

  bool prepared_ = false;
  const RuleEvaluator* evaluator_ = nullptr;
  const ValueList* procHier_ = nullptr;
  const TriggerValueMap* opcsTriggers_ = nullptr;
  // The groups of the default rule set (value "0"); null when it has none.
  const TriggerGroups* defaultGroups_ = nullptr;
};

}  // namespace talvik

#endif  // TALVIK_MODES_OTHER_CONSULTATION_HRG_LOGIC_H_
