// InputRows: a batch of a frame's rows as the texts of their cells, which the
// thread that groups the batch writes as the CSV lines the grouper reads. The
// thread that holds the GIL only copies each cell's text in (a str's own
// UTF-8, or what another cell was turned into), so it neither quotes nor
// joins, and the rows depend on no Python object once read.
#ifndef TALVIK_PYTHON_INPUT_ROWS_H_
#define TALVIK_PYTHON_INPUT_ROWS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvik::python {

class InputRows {
 public:
  InputRows() = default;
  // Rows of `columns` cells, the first of them line `firstLine` of the input;
  // room for `rows` rows is made at once.
  InputRows(uint64_t firstLine, size_t columns, size_t rows = 0)
      : firstLine_(firstLine), columns_(columns) {
    ends_.reserve(columns * rows);
  }

  // Empties the rows for a batch of rows of `columns` cells from `firstLine`
  // on, keeping their memory.
  void reset(uint64_t firstLine, size_t columns) {
    firstLine_ = firstLine;
    columns_ = columns;
    text_.clear();
    ends_.clear();
  }

  uint64_t firstLine() const { return firstLine_; }
  size_t rows() const { return columns_ == 0 ? 0 : ends_.size() / columns_; }
  bool empty() const { return ends_.empty(); }

  // The next cell, row after row: `cell`, or what was appended to text()
  // since the cell before.
  void add(std::string_view cell) {
    text_.append(cell);
    ends_.push_back(text_.size());
  }
  std::string& text() { return text_; }
  void endCell() { ends_.push_back(text_.size()); }

  // The rows as CSV lines separated by `separator`, each ended by '\n'. The
  // only cell of a line is quoted, so that an empty or blank one makes no
  // blank line, which would be no record.
  void writeLines(char separator, std::string& out) const;

 private:
  uint64_t firstLine_ = 0;
  size_t columns_ = 0;
  std::string text_;          // the cells' texts, one after another
  std::vector<size_t> ends_;  // where each cell's text ends in text_
};

}  // namespace talvik::python

#endif  // TALVIK_PYTHON_INPUT_ROWS_H_
