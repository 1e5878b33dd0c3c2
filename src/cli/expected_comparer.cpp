/*
 * Compares the result lines of each batch with a file of expected lines, matched by position
 * alone. The reader moves on through the expected lines across calls, so batches must arrive in
 * input order, and leftOver, which reads to the end, comes after the last compare.
 */
#include "cli/expected_comparer.h"

#include "cli/comparison_record.h"
#include "cli/response_comparison.h"

namespace talvik::cli {

namespace {

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r") == std::string_view::npos;
}

}  // namespace

ExpectedComparer::ExpectedComparer(LineReader& expected, const ModeCatalog& catalog, bool all)
    : expected_(expected), catalog_(catalog), all_(all) {}

std::string_view ExpectedComparer::next() {
  Line line;
  while (expected_.next(line)) {
    // An oversized line still takes its place; dropping it would shift every later pair by one.
    if (line.oversized || !IsBlank(line.text)) return line.text;
  }
  return {};
}

void ExpectedComparer::compare(const Batch& batch, std::string_view results,
                               ComparisonSummary& summary, std::string& out) {
  FindRecordPlaces(batch, places_);
  for (const RecordPlace& place : places_) {
    const size_t end = results.find('\n');
    const std::string_view result = results.substr(0, end);
    results.remove_prefix(end == std::string_view::npos ? results.size() : end + 1);
    // Read before the difference is tested, so equal records use up their line too. Once the
    // expected lines run out, this is empty.
    const std::string_view expected = next();
    const ResponseDifference difference = CompareResponses(expected, result);
    if (!difference.differs() && !all_) continue;
    const std::string mode = ModeOf(place, catalog_);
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

}  // namespace talvik::cli
