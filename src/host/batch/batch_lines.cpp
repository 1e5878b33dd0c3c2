/*
 * Walks a batch's text by shrinking a view of it, numbering lines from the batch's first.
 */
#include "host/batch/batch_lines.h"

#include <algorithm>

namespace talvik::host {

BatchLines::BatchLines(const Batch& batch)
    : rest_(batch.text), number_(batch.firstLine), oversized_(batch.oversizedLines) {
  std::sort(oversized_.begin(), oversized_.end());
}

bool BatchLines::next(Line& line) {
  if (rest_.empty()) return false;
  const size_t newline = rest_.find('\n');
  line.text = rest_.substr(0, newline);
  rest_.remove_prefix(newline == std::string_view::npos ? rest_.size() : newline + 1);
  line.number = number_++;
  // Both the line numbers and the sorted list only rise, so one cursor moving forward finds each
  // match without searching again.
  while (nextOversized_ < oversized_.size() && oversized_[nextOversized_] < line.number) {
    ++nextOversized_;
  }
  line.oversized = nextOversized_ < oversized_.size() && oversized_[nextOversized_] == line.number;
  return true;
}

}  // namespace talvik::host
