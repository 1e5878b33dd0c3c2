/*
 * Groups a batch for the responses the observer sees, then returns their row counts in encoded
 * form in place of grouped text.
 */
#include "host/report/batch_row_counter.h"

#include "host/report/fired_rows.h"

namespace talvik::host {

BatchResult BatchRowCounter::count(Batch& batch) {
  BatchResult result;
  result.sequence = batch.sequence;
  if (!batch.warnings.empty()) {
    result.warnings = batch.warnings;
    for (char c : batch.warnings) result.stats.warnings += c == '\n';
  }
  // The observer has to be watching this result before grouping begins, because the calls read
  // below come from that run.
  observer_.watch(result);
  grouper_.group(batch, result);
  FiredRows fired;
  for (const ObservedCall& call : observer_.calls()) fired.countResponse(call.response);
  result.tally = fired.encode();
  result.output.clear();
  return result;
}

BatchResult BatchRowCounter::fail(const Batch& batch, const std::string& reason) {
  BatchResult result;
  result.sequence = batch.sequence;
  grouper_.fail(batch, reason, result);
  result.output.clear();
  return result;
}

}  // namespace talvik::host
