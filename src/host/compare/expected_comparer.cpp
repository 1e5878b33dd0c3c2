#include "host/compare/expected_comparer.h"

#include "host/compare/comparison_record.h"
#include "host/compare/response_comparison.h"

namespace talvik::host {

namespace {

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r") == std::string_view::npos;
}

}  // namespace

ExpectedComparer::ExpectedComparer(LineReader& expected, const RecordForm& expectedForm,
                                   const RecordForm& resultForm, bool all)
    : expected_(expected), expectedForm_(expectedForm), resultForm_(resultForm), all_(all) {}

std::string_view ExpectedComparer::next() {
  Line line;
  while (expected_.next(line)) {
    if (line.oversized || !IsBlank(line.text)) return line.text;
  }
  return {};
}

void ExpectedComparer::compare(const Batch& batch, std::string_view results,
                               ComparisonSummary& summary, std::string& out) {
  FindRecordPlaces(batch, places_);
  for (const RecordPlace& place : places_) {
    const size_t end = results.find('\n');
    const std::string_view record = results.substr(0, end);
    results.remove_prefix(end == std::string_view::npos ? results.size() : end + 1);
    before_.swap(previous_);
    previous_.assign(record);
    const std::string_view expectedRecord = next();
    if (expectedRecord == record && !all_) continue;
    // A response missing from the file stays empty, and differs as a whole.
    const std::string_view expected =
        expectedRecord.empty() ? expectedRecord
                               : expectedForm_.response(expectedRecord, expectedScratch_);
    const std::string_view result = resultForm_.response(record, resultScratch_);
    ResponseDifference difference = CompareResponses(expected, result);
    if (!difference.differs() && !all_) continue;
    if (!before_.empty() && resultForm_.continuesSpell(before_, record)) {
      difference.transitions.clear();
    }
    const std::string mode = resultForm_.mode(place, record);
    summary.count(mode, difference);
    AppendComparisonRecord(out, place.line, mode, difference, kExpectedKeys, expected, result);
  }
}

uint64_t ExpectedComparer::leftOver(uint64_t& firstLine) {
  uint64_t count = 0;
  Line line;
  while (expected_.next(line)) {
    if (!line.oversized && IsBlank(line.text)) continue;
    if (count++ == 0) firstLine = line.number;
  }
  return count;
}

}  // namespace talvik::host
