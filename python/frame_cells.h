// Frame cells between Python and CSV text: a cell of a pandas column as the
// text of a CSV cell, and the command's output, as codes, as the columns of the
// result, in NumPy memory.
#ifndef TALVIK_PYTHON_FRAME_CELLS_H_
#define TALVIK_PYTHON_FRAME_CELLS_H_

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "host/csv/csv_input_layout.h"
#include "input_rows.h"
#include "output_codes.h"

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

// A column's cells as Python gave them: a list, or a one-dimensional NumPy
// array of objects (a frame's own column, read where it lies).
class CellColumn {
 public:
  explicit CellColumn(const py::handle& column) {
    if (PyList_Check(column.ptr())) {
      cells_ = PySequence_Fast_ITEMS(column.ptr());
      size_ = static_cast<size_t>(PyList_GET_SIZE(column.ptr()));
      return;
    }
    if (!py::isinstance<py::array>(column)) {
      throw py::type_error("each column is a list or an array of cells");
    }
    const auto array = py::reinterpret_borrow<py::array>(column);
    if (array.ndim() != 1 || array.dtype().kind() != 'O' ||
        array.strides(0) % static_cast<py::ssize_t>(sizeof(PyObject*)) != 0) {
      throw py::type_error("an array of cells has one dimension of objects");
    }
    cells_ = static_cast<PyObject* const*>(array.data());
    size_ = static_cast<size_t>(array.shape(0));
    step_ = array.strides(0) / static_cast<py::ssize_t>(sizeof(PyObject*));
  }

  size_t size() const { return size_; }
  PyObject* operator[](size_t row) const { return cells_[static_cast<py::ssize_t>(row) * step_]; }

 private:
  PyObject* const* cells_ = nullptr;
  size_t size_ = 0;
  py::ssize_t step_ = 1;
};

// No CSV line can hold a cell with a line break, whatever its column.
inline constexpr char kLineBreak[] = "holds a line break";

// The UTF-8 of a str (not a subclass), read without a call into Python when it
// is ASCII, by far the most common cell; false for any other cell, or text
// with no UTF-8 (CellText words the problem).
inline bool StrText(PyObject* value, std::string_view& view) {
  if (!PyUnicode_CheckExact(value)) return false;
  if (PyUnicode_IS_COMPACT_ASCII(value)) {
    view = std::string_view(static_cast<const char*>(PyUnicode_DATA(value)),
                            static_cast<size_t>(PyUnicode_GET_LENGTH(value)));
    return true;
  }
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(value, &size);
  if (utf8 == nullptr) {
    PyErr_Clear();
    return false;
  }
  view = std::string_view(utf8, static_cast<size_t>(size));
  return true;
}

// Whether `text` holds a line break, eight bytes at a time: find_first_of
// would call memchr for every byte.
inline bool HasLineBreak(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  auto hasZeroByte = [](uint64_t word) { return ((word - kOnes) & ~word & kHighs) != 0; };
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (hasZeroByte(word ^ (kOnes * '\n')) || hasZeroByte(word ^ (kOnes * '\r'))) return true;
  }
  for (; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') return true;
  }
  return false;
}

// The text of one cell of a data item's column (or, `lenient`, of any other)
// as `view`: of the str's own UTF-8 for text, else of `text`, which CellText
// wrote. Returns why no CSV cell can hold it, or an empty text.
std::string CellView(PyObject* value, bool lenient, std::string& text, std::string_view& view);

// Reads one cell's text into `rows`, as CellView gives it; false, with
// `problem` set, for a cell no CSV cell can hold.
bool ReadOtherCell(PyObject* value, bool lenient, InputRows& rows, std::string& problem);
inline bool ReadCell(PyObject* value, bool lenient, InputRows& rows, std::string& problem) {
  std::string_view view;
  if (StrText(value, view) && !HasLineBreak(view)) {
    rows.add(view);
    return true;
  }
  return ReadOtherCell(value, lenient, rows, problem);
}

// The result's columns, filled from the batches' codes: the boolean columns as
// NumPy bool arrays, the whole-number columns as NumPy int64 values with a
// mask of the missing (as long as every cell is a whole number written as
// Python writes it, else as an object array of their texts), the others as the
// rows of one (columns, rows) object array, which pandas takes as it stands;
// list items as tuples, which, unlike lists, equal cells can share. A text
// column with an input column (`inputs`, by column, or null) takes the
// input's own str where it equals the cell, rather than making one. The cyclic
// garbage collector is paused meanwhile: it would scan the millions of new
// objects again and again.
class OutputColumns {
 public:
  OutputColumns(const std::vector<std::string>& names,
                const std::unordered_set<std::string>& booleans,
                const std::unordered_set<std::string>& lists,
                const std::unordered_set<std::string>& wholeNumbers,
                const std::vector<const CellColumn*>& inputs, size_t rows);
  ~OutputColumns();
  OutputColumns(const OutputColumns&) = delete;
  OutputColumns& operator=(const OutputColumns&) = delete;

  // Adds the rows of one batch's output.
  void add(const OutputCodes& codes);
  // Whether every row was added.
  bool full() const;
  py::array& objects() { return objects_; }
  py::dict& booleans() { return booleans_; }
  // By name: (values, missing) for a whole-number column, or the object array
  // of its texts.
  py::dict wholeNumbers();

 private:
  class Column;

  bool collectorWasOn_;
  py::array objects_;
  py::dict booleans_;
  std::vector<Column> columns_;
};

}  // namespace talvik::python

#endif  // TALVIK_PYTHON_FRAME_CELLS_H_
