// Where the records of a batch of JSON lines are: each line that is not
// blank, in the order the groupers write their results (one per such line),
// so that a result can be told by its record.
#ifndef TALVIK_HOST_COMPARE_RECORD_PLACES_H_
#define TALVIK_HOST_COMPARE_RECORD_PLACES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/batch/batch.h"
#include "host/tables/mode_catalog.h"

namespace talvik::host {

struct RecordPlace {
  uint64_t line = 0;
  std::string_view text;  // into the batch; empty for a line too long to keep
  bool oversized = false;
};

// Replaces `places` with those of the records of `batch`; they point into it.
void FindRecordPlaces(const Batch& batch, std::vector<RecordPlace>& places);

// The grouping method the record names when the catalog has it, else
// kUnknownModeName.
std::string ModeOf(const RecordPlace& place, const ModeCatalog& catalog);

}  // namespace talvik::host

#endif  // TALVIK_HOST_COMPARE_RECORD_PLACES_H_
