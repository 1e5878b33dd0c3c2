/*
 * Walks three sequences in step: the records of a batch, the result lines and the lines of the
 * expected file, one of each per record for as long as the file lasts. Texts that are equal pass
 * without parsing unless all_ is set; other pairs are read as responses, parsed and compared. The
 * reader's position, the spell tracking and the verdict on whose file it is carry over between
 * calls, so batches must come in input order, and leftOver after the last of them.
 */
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
    : expected_(expected),
      expectedForm_(expectedForm),
      resultForm_(resultForm),
      all_(all),
      spells_(resultForm) {}

bool ExpectedComparer::next(std::string_view& text) {
  Line line;
  while (expected_.next(line)) {
    // An oversized line still answers for its record even if its text is blank; skipping it would
    // pair the responses after it with the wrong records.
    if (line.oversized || !IsBlank(line.text)) {
      text = line.text;
      return true;
    }
  }
  return false;
}

// One equal Id settles the question for good through belongs_. A pair in which either Id is empty
// decides nothing and leaves it to a later record.
bool ExpectedComparer::provesForeign(uint64_t line, std::string_view expected,
                                     std::string_view result) {
  if (belongs_) return false;
  const std::string expectedId = ResponseSpellId(expected);
  const std::string resultId = ResponseSpellId(result);
  if (expectedId.empty() || resultId.empty()) return false;
  if (expectedId == resultId) {
    belongs_ = true;
    return false;
  }
  foreign_ = ForeignResponses{line, expectedId, resultId};
  return true;
}

void ExpectedComparer::compare(const Batch& batch, std::string_view results,
                               ComparisonSummary& summary, std::string& out) {
  if (foreign_) return;
  FindRecordPlaces(batch, places_);
  for (const RecordPlace& place : places_) {
    const size_t end = results.find('\n');
    const std::string_view record = results.substr(0, end);
    results.remove_prefix(end == std::string_view::npos ? results.size() : end + 1);
    // The swap leaves the preceding result in before_ and frees the other buffer for this one.
    // Both are members, so a spell can be followed across a batch boundary.
    before_.swap(previous_);
    previous_.assign(record);
    spells_.next(before_, record);
    std::string_view expectedRecord;
    // Testing missing_ first means that the file is not read again once it has run out; the
    // records from there on count as missing.
    const bool hasResponse = missing_ == 0 && next(expectedRecord);
    if (hasResponse) {
      ++responses_;
    } else if (missing_++ == 0) {
      firstMissing_ = place.line;
    }
    if (hasResponse && expectedRecord == record) {
      belongs_ = true;
      if (!all_) {
        spells_.end(false);
        continue;
      }
    }
    if (!hasResponse && !all_) continue;
    // A response too long to keep stays empty, and differs as a whole.
    const std::string_view expected =
        expectedRecord.empty() ? expectedRecord
                               : expectedForm_.response(expectedRecord, expectedScratch_);
    const std::string_view result = resultForm_.response(record, resultScratch_);
    // This returns before the record is written or counted, and foreign_ then stops later calls at
    // their first line.
    if (hasResponse && provesForeign(place.line, expected, result)) return;
    // Each response is parsed once, to be compared and then written.
    const ParsedResponse expectedResponse(expected);
    const ParsedResponse resultResponse(result);
    ResponseDifference difference = CompareResponses(expectedResponse, resultResponse);
    if (!difference.differs() && !all_) {
      spells_.end(false);
      continue;
    }
    // Only the transitions are dropped; the differing fields are still written and counted.
    if (spells_.continues()) difference.transitions.clear();
    const bool newSpell = spells_.end(difference.differs());
    const std::string mode = resultForm_.mode(place, record);
    const std::string id = AppendComparisonRecord(out, place.line, mode, difference, kExpectedKeys,
                                                  expectedResponse, resultResponse);
    // The records the file lacks are told once, not counted as changes.
    if (hasResponse) summary.count(mode, difference, id, newSpell);
  }
}

uint64_t ExpectedComparer::leftOver(uint64_t& firstLine) {
  uint64_t count = 0;
  if (foreign_) return count;
  Line line;
  while (expected_.next(line)) {
    // Oversized lines count here for the same reason as in next.
    if (!line.oversized && IsBlank(line.text)) continue;
    if (count++ == 0) firstLine = line.number;
  }
  return count;
}

}  // namespace talvik::host
