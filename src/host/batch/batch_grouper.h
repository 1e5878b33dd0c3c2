// BatchGrouper: turns one batch of input lines into output records by calling
// the plug-in, one request per spell. A worker process owns one; so does the
// command itself when it runs a single job.
#ifndef TALVIK_HOST_BATCH_BATCH_GROUPER_H_
#define TALVIK_HOST_BATCH_BATCH_GROUPER_H_

#include <string_view>

#include "host/batch/batch.h"

namespace talvik::host {

class BatchGrouper {
 public:
  virtual ~BatchGrouper() = default;
  // Appends to `result` one output record per input record of `batch`, in
  // order, with warnings and counts. May change `batch.text` in place.
  virtual void group(Batch& batch, BatchResult& result) = 0;
  // Writes every record of `batch` as an error record saying `reason`, without
  // calling the plug-in: for records the grouper could not get through.
  virtual void fail(const Batch& batch, std::string_view reason, BatchResult& result) = 0;
};

// Groups `batch` and, when `compress`, turns the output into a gzip member.
BatchResult GroupBatch(BatchGrouper& grouper, Batch& batch, bool compress);

}  // namespace talvik::host

#endif  // TALVIK_HOST_BATCH_BATCH_GROUPER_H_
