// OutputCodes: the output of one batch of a frame, split by the thread that
// grouped it into columns of codes: each row's cell of a column is the index
// of its text among the distinct texts of that column in the batch. Cells
// repeat heavily (a spell's on each of its episodes, codes, flags and errors
// across spells), so the thread that holds the GIL makes one Python object per
// distinct text and fills the columns from the codes.
#ifndef TALVIK_PYTHON_OUTPUT_CODES_H_
#define TALVIK_PYTHON_OUTPUT_CODES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvik::python {

class OutputCodes {
 public:
  // Splits CSV output lines of `columns` cells each (missing cells empty),
  // in place of what it held (whose memory it reuses).
  void split(std::string_view lines, size_t columns, char separator);

  size_t rows() const { return rows_; }
  size_t columns() const { return columns_.size(); }
  // Each row's code in `column`, row after row.
  const std::vector<uint32_t>& codes(size_t column) const { return columns_[column].codes; }
  // The distinct texts of `column`, by code.
  size_t values(size_t column) const { return columns_[column].values.size(); }
  std::string_view value(size_t column, uint32_t code) const {
    const auto [begin, end] = columns_[column].values[code];
    return std::string_view(text_).substr(begin, end - begin);
  }
  // The text of a row's cell.
  std::string_view cell(size_t row, size_t column) const {
    return value(column, columns_[column].codes[row]);
  }

 private:
  struct Column {
    std::vector<uint32_t> codes;
    std::vector<std::pair<uint32_t, uint32_t>> values;  // where each text is in text_
    // Open addressing by the text's hash: each slot a code plus one, or 0.
    std::vector<uint32_t> slots;
  };

  // The code of `cell` in column `c`, a new one if the column has none yet.
  uint32_t codeOf(size_t c, std::string_view cell);

  size_t rows_ = 0;
  std::vector<Column> columns_;
  std::string text_;                // the distinct texts of every column, one after another
  std::vector<std::string> cells_;  // a line's cells
};

}  // namespace talvik::python

#endif  // TALVIK_PYTHON_OUTPUT_CODES_H_
