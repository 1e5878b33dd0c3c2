// BatchRowCounter: the work of `talvik coverage` on one batch in a worker
// process: the batch is grouped by talvik group's own batch grouper through an
// ObservingProcessor that asks for explained responses, and the table rows
// each response names are counted. The result's tally is the batch's
// FiredRows, its stats what grouping counted; it writes no output.
#ifndef TALVIK_HOST_REPORT_BATCH_ROW_COUNTER_H_
#define TALVIK_HOST_REPORT_BATCH_ROW_COUNTER_H_

#include <string>

#include "host/batch/batch.h"
#include "host/batch/batch_grouper.h"
#include "host/report/observing_processor.h"

namespace talvik::host {

class BatchRowCounter {
 public:
  // `grouper` groups through `observer`, which asks for explained responses;
  // both must outlive the counter.
  BatchRowCounter(BatchGrouper& grouper, ObservingProcessor& observer)
      : grouper_(grouper), observer_(observer) {}

  BatchResult count(Batch& batch);
  // For a batch the grouper could not get through: its error records
  // counted, no row.
  BatchResult fail(const Batch& batch, const std::string& reason);

 private:
  BatchGrouper& grouper_;
  ObservingProcessor& observer_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_BATCH_ROW_COUNTER_H_
