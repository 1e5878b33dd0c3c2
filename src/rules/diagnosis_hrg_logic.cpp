/*
 * Looks the first diagnosis up among the Core1 ICD triggers and writes the code of the first row
 * that holds as the record's candidate. prepare() must succeed first, since group() works through
 * the pointers it stores. A row whose code starts with U also sets the error item and can add an
 * entry to the record's errors. Tracing only reports these results.
 */
#include "rules/diagnosis_hrg_logic.h"

#include <string_view>

#include "model/grouping_codes.h"
#include "model/grouping_error.h"
#include "model/item_names.h"
#include "rules/rule_trace.h"

namespace talvik {

namespace {

// The errors a "U" row's second code reports against the primary diagnosis.
struct DiagnosisError {
  std::string_view code2;
  MessageCode message;
};

constexpr DiagnosisError kDiagnosisErrors[] = {
    {kCodeInvalidPrimaryDiagnosis, kMessageUZ01},
    {kCodePoorlyCodedPrimaryDiagnosis, kMessageUZ02},
    {kCodeDiagnosisConflictsWithAge, kMessageUZ03},
    {kCodeDiagnosisConflictsWithSite, kMessageUZ04},
    {kCodeUnspecifiedBurn, kMessageUZ15},
};

}  // namespace

bool DiagnosisHRGLogic::prepare(const RuleEvaluator& evaluator, const ReferenceData& data) {
  evaluator_ = nullptr;
  icdTriggers_ = data.triggerItems("Core1", "ICD");
  if (icdTriggers_ == nullptr) return false;
  evaluator_ = &evaluator;
  return true;
}

bool DiagnosisHRGLogic::group(EpisodeRecord& record) const {
  if (evaluator_ == nullptr || icdTriggers_ == nullptr) return false;
  const StringList& diagnoses = record.array(items::kDiagnosis);
  if (diagnoses.empty()) return false;
  const std::string& primary = diagnoses.front();
  auto found = icdTriggers_->find(primary);
  // Written as count and character: GCC 12 at -O3 warns falsely (-Wrestrict)
  // about assigning the literal here.
  record.item(items::kGateTriggerPos).assign(1, '0');
  // Together with the position, this ties positional rules to the diagnosis list: from position 0
  // they test the diagnoses after the primary one, while those on another array fail.
  record.item(items::kGateTriggerField) = items::kDiagnosis;
  // True here means that a diagnosis was present, not that a candidate was written.
  if (found == icdTriggers_->end()) return true;

  TriggerMatch match;
  // Passing false lets the dominant procedure count in the rows' procedure rules.
  if (!evaluator_->matchTrigger(record, found->second, match, false)) {
    if (record.trace != nullptr) {
      TraceNoMatch(record, "Diagnosis chapter", "Core1 ICD", found->second,
                   "no row fired for primary diagnosis " + primary);
    }
    return true;
  }
  const TriggerRow& row = *match.row;
  record.insertItem(items::kDiagHrg, row.hrg);
  if (record.trace != nullptr) {
    TraceMatch(record, "Diagnosis chapter", "Core1 ICD", match,
               "primary diagnosis " + primary + " gives DiagHRG " + row.hrg);
  }
  const DiagnosisError* reported = nullptr;
  if (row.hrg.starts_with('U')) {
    // Set for any second code, even one missing from kDiagnosisErrors; in that case no error is
    // added and the diagnosis is traced as grouped on.
    record.setItem(items::kHrgError, row.code2);
    for (const DiagnosisError& error : kDiagnosisErrors) {
      if (row.code2 == error.code2) {
        record.errors.emplace_back(items::kDiagnosis, primary, 0, error.message, kSectionEpisode);
        reported = &error;
        break;
      }
    }
  }
  if (record.trace != nullptr) {
    if (reported != nullptr) {
      TraceCode(record, items::kDiagnosis, 0, CodeRole::kInvalid, MessageText(reported->message));
    } else {
      TraceCode(record, items::kDiagnosis, 0, CodeRole::kGroupedOn, "the primary diagnosis");
    }
  }
  return true;
}

}  // namespace talvik
