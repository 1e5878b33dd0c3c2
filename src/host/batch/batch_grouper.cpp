/*
 * Groups one batch into a result that carries its sequence and cutting warnings, counted by their
 * newlines; an empty output is left empty instead of being compressed.
 */
#include "host/batch/batch_grouper.h"

#include "host/io/gzip_member.h"

namespace talvik::host {

BatchResult GroupBatch(BatchGrouper& grouper, Batch& batch, bool compress) {
  BatchResult result;
  result.sequence = batch.sequence;
  if (!batch.warnings.empty()) {
    result.warnings = batch.warnings;
    for (char c : batch.warnings) result.stats.warnings += c == '\n';
  }
  grouper.group(batch, result);
  if (compress && !result.output.empty()) result.output = GzipMember(result.output);
  return result;
}

}  // namespace talvik::host
