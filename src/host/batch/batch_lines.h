// BatchLines: walks the lines of a batch in order, each with its number in
// the input and whether it was too long to keep (it stands in the batch's
// text as an empty line, listed in its oversizedLines).
#ifndef TALVIK_HOST_BATCH_BATCH_LINES_H_
#define TALVIK_HOST_BATCH_BATCH_LINES_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/batch/batch.h"
#include "host/io/line_reader.h"

namespace talvik::host {

class BatchLines {
 public:
  // `batch` must outlive the walk.
  explicit BatchLines(const Batch& batch);

  // The next line (its text without the '\n'); false after the last.
  bool next(Line& line);

 private:
  std::string_view rest_;
  uint64_t number_;
  std::vector<uint64_t> oversized_;  // sorted
  size_t nextOversized_ = 0;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_BATCH_BATCH_LINES_H_
