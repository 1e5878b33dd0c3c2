// ExpectedComparer: `talvik compare --expected`, the results of one table set
// against a file of expected responses, one per input record as `talvik
// group` writes them. The file is read in step with the results, so memory
// does not grow with it; its blank lines are no responses, as the input's are
// no records.
#ifndef TALVIK_HOST_COMPARE_EXPECTED_COMPARER_H_
#define TALVIK_HOST_COMPARE_EXPECTED_COMPARER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/batch/batch.h"
#include "host/compare/comparison_summary.h"
#include "host/compare/record_form.h"
#include "host/compare/record_places.h"
#include "host/io/line_reader.h"

namespace talvik::host {

class ExpectedComparer {
 public:
  // `expected` is past the file's header, if it has one; `expectedForm` reads
  // its records, `resultForm` the grouper's.
  ExpectedComparer(LineReader& expected, const RecordForm& expectedForm,
                   const RecordForm& resultForm, bool all);

  // Compares `results`, the responses to the records of `batch`, with the
  // next expected responses; appends a comparison record for each that
  // differs (each, with `all`) to `out` and counts it in `summary`. A record
  // the file has no response for differs.
  void compare(const Batch& batch, std::string_view results, ComparisonSummary& summary,
               std::string& out);

  // After the last batch: how many expected responses are left over, and the
  // line of the first of them.
  uint64_t leftOver(uint64_t& firstLine);

 private:
  // The next expected response; empty when the file has none left.
  std::string_view next();

  LineReader& expected_;
  const RecordForm& expectedForm_;
  const RecordForm& resultForm_;
  const bool all_;
  std::vector<RecordPlace> places_;
  std::string previous_;  // the last result, which a spell may continue
  std::string before_;    // the one before it
  std::string expectedScratch_;
  std::string resultScratch_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_COMPARE_EXPECTED_COMPARER_H_
