/*
 * Turns a batch's CSV lines into codes, numbered in each column from 0 in the order its texts
 * first appear. Each column finds its codes through its own hash table, while the texts of all
 * columns share one buffer. A new split discards the codes and texts of the last.
 */
#include "output_codes.h"

#include "host/csv/csv_codec.h"
#include "model/text_hash.h"

namespace talvik::python {

namespace {

constexpr size_t kFirstSlots = 64;

}  // namespace

void OutputCodes::split(std::string_view lines, size_t columns, char separator) {
  rows_ = 0;
  columns_.resize(columns);
  for (Column& column : columns_) {
    column.codes.clear();
    column.values.clear();
    column.slots.assign(kFirstSlots, 0);
  }
  text_.clear();
  // The distinct texts are no longer than the lines, so text_ never moves
  // while the lines are split.
  text_.reserve(lines.size());
  std::string problem;
  while (!lines.empty()) {
    const size_t end = lines.find('\n');
    host::SplitCsvRow(lines.substr(0, end), separator, cells_, problem);
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    // A short row gains empty cells and a long one loses its extra cells, so each column gets one
    // code a row.
    cells_.resize(columns);
    for (size_t c = 0; c < columns; ++c) {
      Column& column = columns_[c];
      const std::string& cell = cells_[c];
      // Most often the cell above.
      if (rows_ > 0 && value(c, column.codes.back()) == cell) {
        column.codes.push_back(column.codes.back());
      } else {
        column.codes.push_back(codeOf(c, cell));
      }
    }
    ++rows_;
  }
}

uint32_t OutputCodes::codeOf(size_t c, std::string_view cell) {
  Column& column = columns_[c];
  size_t mask = column.slots.size() - 1;
  // The slot count is a power of two, so the mask picks a slot and wraps the probe round at the
  // end.
  size_t slot = HashText(cell) & mask;
  for (; column.slots[slot] != 0; slot = (slot + 1) & mask) {
    if (value(c, column.slots[slot] - 1) == cell) return column.slots[slot] - 1;
  }
  const auto begin = static_cast<uint32_t>(text_.size());
  text_ += cell;
  const auto code = static_cast<uint32_t>(column.values.size());
  column.values.emplace_back(begin, static_cast<uint32_t>(text_.size()));
  column.slots[slot] = code + 1;
  // At most half full, so that a probe ends soon.
  if (column.values.size() * 2 > column.slots.size()) {
    // The 33rd distinct text (66 > 64) doubles the slots to 128. The mask changes with them, so
    // every code is placed anew.
    column.slots.assign(column.slots.size() * 2, 0);
    mask = column.slots.size() - 1;
    for (uint32_t v = 0; v < column.values.size(); ++v) {
      slot = HashText(value(c, v)) & mask;
      while (column.slots[slot] != 0) slot = (slot + 1) & mask;
      column.slots[slot] = v + 1;
    }
  }
  return code;
}

}  // namespace talvik::python
