// BatchComparer: the work of `talvik compare` on one batch in a worker
// process: the batch is grouped with both table sets, and each record
// whose results differ (or every record, with `all`) is written as a
// comparison record. The result's stats are those of the first set, its
// tally the changes and transitions (a ComparisonSummary's text form), and
// when the groupers price the money moved.
#ifndef TALVIK_HOST_COMPARE_BATCH_COMPARER_H_
#define TALVIK_HOST_COMPARE_BATCH_COMPARER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/batch/batch.h"
#include "host/batch/batch_grouper.h"
#include "host/batch/record_pricing.h"
#include "host/compare/record_form.h"
#include "host/compare/record_places.h"

namespace talvik::host {

class BatchComparer {
 public:
  // `form` reads the groupers' output records.
  BatchComparer(BatchGrouper& first, BatchGrouper& second, const RecordForm& form, bool all);

  BatchResult compare(const Batch& batch);
  // Error records of both sides for a batch the grouper could not get
  // through: the warnings say which records. They are no difference, but
  // neither are they the same: the stats count them as error records, which
  // a run does not compare.
  BatchResult fail(const Batch& batch, const std::string& reason);

  // The pricing of each grouper, which keeps the amounts: the first prices
  // with the first side's tariffs, the second with the second side's, then
  // (when it has two sets) with the first side's again. Both outlive this.
  void priceWith(RecordPricing* first, RecordPricing* second);

 private:
  BatchGrouper& first_;
  BatchGrouper& second_;
  const RecordForm& form_;
  const bool all_;
  std::vector<RecordPlace> places_;
  // The memory the documents of a record's two responses start from, so that
  // parsing them seldom asks the heap.
  static constexpr size_t kParsePoolBytes = 64 * 1024;
  std::vector<char> parsePool_ = std::vector<char>(kParsePoolBytes);
  RecordPricing* firstPricing_ = nullptr;
  RecordPricing* secondPricing_ = nullptr;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_COMPARE_BATCH_COMPARER_H_
