#include "host/compare/batch_comparer.h"

#include <string_view>

#include "host/compare/comparison_record.h"
#include "host/compare/comparison_summary.h"
#include "host/compare/response_comparison.h"
#include "host/compare/spell_changes.h"

namespace talvik::host {

namespace {

// The next line of `text`, without its break.
std::string_view NextLine(std::string_view& text) {
  const size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

}  // namespace

BatchComparer::BatchComparer(BatchGrouper& first, BatchGrouper& second, const RecordForm& form,
                             bool all)
    : first_(first), second_(second), form_(form), all_(all) {}

BatchResult BatchComparer::compare(const Batch& batch) {
  FindRecordPlaces(batch, places_);
  // Grouping changes the batch's text in place; each side has its own copy.
  Batch copy = batch;
  BatchResult first;
  first_.group(copy, first);
  copy = batch;
  BatchResult second;
  second_.group(copy, second);

  BatchResult result;
  result.sequence = batch.sequence;
  result.stats = first.stats;
  result.warnings = std::move(first.warnings);
  ComparisonSummary summary;
  std::string_view a = first.output;
  std::string_view b = second.output;
  std::string_view previous;
  std::string scratchA;
  std::string scratchB;
  SpellChanges spells(form_);
  for (const RecordPlace& place : places_) {
    const std::string_view recordA = NextLine(a);
    const std::string_view recordB = NextLine(b);
    spells.next(previous, recordA);
    previous = recordA;
    // Records alike byte for byte, the common case, are not read further.
    if (recordA == recordB && !all_) {
      spells.end(false);
      continue;
    }
    const std::string_view responseA = form_.response(recordA, scratchA);
    const std::string_view responseB = form_.response(recordB, scratchB);
    ResponseDifference difference = CompareResponses(responseA, responseB);
    if (!difference.differs() && !all_) {
      spells.end(false);
      continue;
    }
    // A spell of several rows changes its HRG once.
    if (spells.continues()) difference.transitions.clear();
    const bool newSpell = spells.end(difference.differs());
    const std::string mode = form_.mode(place, recordA);
    const std::string id = AppendComparisonRecord(result.output, place.line, mode, difference,
                                                  kTableSetKeys, responseA, responseB);
    summary.count(mode, difference, id, newSpell);
  }
  result.tally = summary.encode();
  return result;
}

BatchResult BatchComparer::fail(const Batch& batch, const std::string& reason) {
  BatchResult first;
  first_.fail(batch, reason, first);
  BatchResult result;
  result.sequence = batch.sequence;
  result.stats = first.stats;
  result.warnings = std::move(first.warnings);
  if (all_) {
    FindRecordPlaces(batch, places_);
    std::string_view a = first.output;
    std::string scratch;
    for (const RecordPlace& place : places_) {
      const std::string_view record = NextLine(a);
      const std::string_view response = form_.response(record, scratch);
      AppendComparisonRecord(result.output, place.line, form_.mode(place, record),
                             ResponseDifference(), kTableSetKeys, response, response);
    }
  }
  return result;
}

}  // namespace talvik::host
