// Frame cells between Python and CSV text: a cell of a pandas column as the
// text of a CSV cell, and the command's output lines as the columns of the
// result, in NumPy memory.
#ifndef TALVIK_PYTHON_FRAME_CELLS_H_
#define TALVIK_PYTHON_FRAME_CELLS_H_

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "frame_grouper.h"
#include "host/csv/csv_input_layout.h"

namespace py = pybind11;

namespace talvik::python {

// The frame's rows are written as CSV with this separator; lists as cells of
// items joined by host::kListSeparator, as the command reads them.
inline constexpr char kSeparator = ',';
using host::kListSeparator;

// Appends the text of one cell (text, a whole number, a list, tuple or
// one-dimensional NumPy array of those joined by ";", or a missing value) to
// `out`. Returns why no CSV
// cell can hold it, or an empty text. A cell of a column that is no data
// item (`lenient`) may also be any other value, written as str() writes it.
std::string CellText(PyObject* value, std::string& out, bool lenient);

// The result's columns, filled from output lines: the boolean columns as
// NumPy bool arrays, the others as the rows of one (columns, rows) object
// array, which pandas takes as it stands; list items as tuples, which,
// unlike lists, equal cells can share. The cyclic garbage collector is
// paused meanwhile: it would scan the millions of new objects again and again.
class OutputColumns {
 public:
  OutputColumns(const std::vector<std::string>& names,
                const std::unordered_set<std::string>& booleans,
                const std::unordered_set<std::string>& lists, size_t rows);
  ~OutputColumns();
  OutputColumns(const OutputColumns&) = delete;
  OutputColumns& operator=(const OutputColumns&) = delete;

  // Adds the rows of one batch's output.
  void add(const OutputCells& cells);
  // Whether every row was added.
  bool full() const;
  py::array& objects() { return objects_; }
  py::dict& booleans() { return booleans_; }

 private:
  class Column;

  bool collectorWasOn_;
  py::array objects_;
  py::dict booleans_;
  std::vector<Column> columns_;
};

}  // namespace talvik::python

#endif  // TALVIK_PYTHON_FRAME_CELLS_H_
