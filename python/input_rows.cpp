/*
 * Writes a batch's cells as CSV lines by walking the end offsets in order, each cell beginning
 * where the one before ended.
 */
#include "input_rows.h"

#include "host/csv/csv_codec.h"

namespace talvik::python {

void InputRows::writeLines(char separator, std::string& out) const {
  // One byte a cell for its separator or line end, two a row for a lone cell's quotes; doubled
  // quotes can need more.
  out.reserve(out.size() + text_.size() + ends_.size() + rows() * 2);
  const std::string_view text = text_;
  size_t begin = 0;
  for (size_t index = 0; index < ends_.size(); index += columns_) {
    for (size_t c = 0; c < columns_; ++c) {
      const std::string_view cell = text.substr(begin, ends_[index + c] - begin);
      begin = ends_[index + c];
      if (columns_ == 1) {
        out += '"';
        for (char ch : cell) out.append(ch == '"' ? 2 : 1, ch);
        out += '"';
        continue;
      }
      if (c > 0) out += separator;
      host::AppendCsvCell(out, cell, separator);
    }
    out += '\n';
  }
}

}  // namespace talvik::python
