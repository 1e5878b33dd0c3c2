// ExpectedComparer: `talvik compare --expected`, the results of one table set
// against a file of expected responses, one per input record as `talvik
// group` writes them. The file is read in step with the results, so memory
// does not grow with it; its blank lines are no responses, as the input's are
// no records.
//
// Two ways a file can fail the input as a whole are told once rather than
// record by record: it ends before the input does, or it is another input's:
// its first records differ, and the first of them whose expected response and
// result both give a spell Id gives two different ones.
#ifndef TALVIK_HOST_COMPARE_EXPECTED_COMPARER_H_
#define TALVIK_HOST_COMPARE_EXPECTED_COMPARER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/batch/batch.h"
#include "host/compare/comparison_summary.h"
#include "host/compare/record_form.h"
#include "host/compare/record_places.h"
#include "host/compare/spell_changes.h"
#include "host/io/line_reader.h"

namespace talvik::host {

// The record that showed an expected file to be another input's.
struct ForeignResponses {
  uint64_t line = 0;  // of the input
  std::string expectedId;
  std::string resultId;
};

class ExpectedComparer {
 public:
  // `expected` is past the file's header, if it has one; `expectedForm` reads
  // its records, `resultForm` the grouper's.
  ExpectedComparer(LineReader& expected, const RecordForm& expectedForm,
                   const RecordForm& resultForm, bool all);

  // Compares `results`, the responses to the records of `batch`, with the
  // next expected responses; appends a comparison record for each that
  // differs (each, with `all`) to `out` and counts it in `summary`. Records
  // beyond the end of the file are counted as missing and written only with
  // `all`; once the file shows itself to be another input's, nothing is
  // compared.
  void compare(const Batch& batch, std::string_view results, ComparisonSummary& summary,
               std::string& out);

  // The records the file had no response for, and the input line of the
  // first of them.
  uint64_t missing(uint64_t& firstLine) const {
    firstLine = firstMissing_;
    return missing_;
  }
  // The responses the file held up to the records it lacked.
  uint64_t responsesRead() const { return responses_; }
  // Set when the file is another input's.
  const std::optional<ForeignResponses>& foreign() const { return foreign_; }

  // After the last batch: how many expected responses are left over, and the
  // line of the first of them.
  uint64_t leftOver(uint64_t& firstLine);

 private:
  // The next expected response into `text` (empty for a line too long to
  // keep); false when the file has none left.
  bool next(std::string_view& text);
  // Whether the Ids of `expected` and `result`, which differ, show the file
  // to be another input's; only until a record decides it.
  bool provesForeign(uint64_t line, std::string_view expected, std::string_view result);

  LineReader& expected_;
  const RecordForm& expectedForm_;
  const RecordForm& resultForm_;
  const bool all_;
  std::vector<RecordPlace> places_;
  std::string previous_;  // the last result, which a spell may continue
  std::string before_;    // the one before it
  SpellChanges spells_;
  std::string expectedScratch_;
  std::string resultScratch_;
  uint64_t responses_ = 0;
  uint64_t missing_ = 0;
  uint64_t firstMissing_ = 0;
  bool belongs_ = false;  // a record was the same, or gave the same Id
  std::optional<ForeignResponses> foreign_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_COMPARE_EXPECTED_COMPARER_H_
