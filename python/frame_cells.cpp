#include "frame_cells.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace talvik::python {

namespace {

// No CSV line can hold a cell with a line break, whatever its column.
constexpr char kLineBreak[] = "holds a line break";

// Why a frame cell cannot be written as CSV text, or an empty text.
std::string ScalarText(PyObject* value, std::string& out) {
  if (value == Py_None) return {};
  if (PyUnicode_Check(value)) {
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(value, &size);
    if (!text) {
      PyErr_Clear();
      return "is text that cannot be written as UTF-8";
    }
    std::string_view view(text, static_cast<size_t>(size));
    if (view.find_first_of("\r\n") != std::string_view::npos) return kLineBreak;
    out.append(view);
    return {};
  }
  if (PyBool_Check(value)) return "is a boolean";
  if (PyFloat_Check(value)) {
    const double number = PyFloat_AS_DOUBLE(value);
    if (std::isnan(number)) return {};
    if (number != std::floor(number) || std::fabs(number) > 1e15) {
      return "is a number with a fraction";
    }
    out += std::to_string(static_cast<long long>(number));
    return {};
  }
  if (PyIndex_Check(value)) {
    // NumPy's booleans still serve as indexes (deprecated).
    const std::string_view type = Py_TYPE(value)->tp_name;
    if (!PyLong_Check(value) && (type == "numpy.bool_" || type == "numpy.bool")) {
      return "is a boolean";
    }
    // As text, which must hold no line break (str() of an array may).
    const py::str text(py::handle{value});
    return ScalarText(text.ptr(), out);
  }
  // pandas' own missing values.
  const std::string_view type = Py_TYPE(value)->tp_name;
  if (type == "NAType" || type == "NaTType") return {};
  return "is a " + std::string(type);
}

}  // namespace

std::string CellText(PyObject* value, std::string& out, bool lenient) {
  // One-dimensional NumPy arrays are what the list columns of a frame read
  // from Parquet or Arrow hold.
  const py::ssize_t dimensions =
      py::isinstance<py::array>(value) ? py::reinterpret_borrow<py::array>(value).ndim() : -1;
  if (dimensions != 1 && !PyList_Check(value) && !PyTuple_Check(value)) {
    if (dimensions >= 0 && !lenient) {
      return "is an array of " + std::to_string(dimensions) + " dimensions, where a list has one";
    }
    const size_t size = out.size();
    std::string problem = ScalarText(value, out);
    if (problem.empty() || !lenient || problem == kLineBreak) return problem;
    out.resize(size);
    return ScalarText(py::str(py::handle(value)).ptr(), out);
  }
  py::sequence items = py::reinterpret_borrow<py::sequence>(value);
  std::string item;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += host::kListSeparator;
    item.clear();
    std::string problem = ScalarText(items[i].ptr(), item);
    if (!problem.empty()) return "has an item that " + problem;
    if (item.find(host::kListSeparator) != std::string::npos) return "has an item with a \";\"";
    out += item;
  }
  return {};
}

namespace {

// How an output column is given to Python.
enum class Kind { kText, kBoolean, kTuple };

}  // namespace

// The cells of one output column, written into NumPy memory: flags for a
// boolean column, objects for the others (text, or a tuple of list items).
// Cells repeat (a spell's on each of its episodes, codes and flags across
// spells), so equal cells share one object: the one above, or one of the
// first kCachedValues values the column met.
class OutputColumns::Column {
 public:
  Column(Kind kind, void* cells, size_t rows) : kind_(kind), cells_(cells), rows_(rows) {}
  ~Column() {
    for (auto& [text, value] : cache_) Py_DECREF(value);
  }
  Column(Column&& other) noexcept
      : kind_(other.kind_),
        cells_(other.cells_),
        rows_(other.rows_),
        row_(other.row_),
        last_(std::move(other.last_)),
        cache_(std::move(other.cache_)) {
    other.cache_.clear();
    overflow_.value = std::exchange(other.overflow_.value, nullptr);
  }
  Column(const Column&) = delete;
  Column& operator=(const Column&) = delete;
  Column& operator=(Column&&) = delete;

  bool full() const { return row_ == rows_; }

  // `same`: whether the cell equals the one above it, when known.
  void add(std::string_view cell, std::optional<bool> same) {
    if (row_ >= rows_) throw std::length_error("more output rows than input rows");
    if (kind_ == Kind::kBoolean) {
      static_cast<bool*>(cells_)[row_++] = cell == "true";
      return;
    }
    PyObject** objects = static_cast<PyObject**>(cells_);
    PyObject* value = nullptr;
    if (row_ > 0 && same.value_or(cell == last_)) {
      value = objects[row_ - 1];
    } else {
      last_.assign(cell);
      value = find(cell);
    }
    Py_INCREF(value);
    Py_XDECREF(objects[row_]);  // the None numpy filled in
    objects[row_++] = value;
  }

 private:
  static constexpr size_t kCachedValues = 1024;

  // A borrowed object for the cell, made when the cache has none.
  PyObject* find(std::string_view cell) {
    auto it = cache_.find(last_);
    if (it != cache_.end()) return it->second;
    PyObject* value = kind_ == Kind::kText ? Text(cell) : Tuple(cell);
    if (cache_.size() >= kCachedValues) {
      // Held by the cell alone once added; the row above keeps it for reuse.
      overflow_.reset(value);
      return value;
    }
    cache_.emplace(last_, value);
    return value;
  }

  static PyObject* Tuple(std::string_view cell) {
    std::vector<std::string_view> items;
    if (!cell.empty()) {
      for (;;) {
        size_t end = cell.find(host::kListSeparator);
        items.push_back(cell.substr(0, end));
        if (end == std::string_view::npos) break;
        cell.remove_prefix(end + 1);
      }
    }
    PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(items.size()));
    if (!tuple) throw py::error_already_set();
    for (size_t i = 0; i < items.size(); ++i) {
      PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(i), Text(items[i]));
    }
    return tuple;
  }

  static PyObject* Text(std::string_view text) {
    PyObject* value =
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
    if (!value) throw py::error_already_set();
    return value;
  }

  // Drops the reference a value beyond the cache was made with, once the
  // next such value is made (the cell that took it holds its own).
  struct Overflow {
    PyObject* value = nullptr;
    void reset(PyObject* next) {
      Py_XDECREF(value);
      value = next;
    }
    ~Overflow() { Py_XDECREF(value); }
  };

  Kind kind_;
  void* cells_;
  size_t rows_;
  size_t row_ = 0;
  std::string last_;
  std::unordered_map<std::string, PyObject*> cache_;
  Overflow overflow_;
};

OutputColumns::OutputColumns(const std::vector<std::string>& names,
                             const std::unordered_set<std::string>& booleans,
                             const std::unordered_set<std::string>& lists, size_t rows)
    : collectorWasOn_(PyGC_Disable()) {
  py::module_ numpy = py::module_::import("numpy");
  std::vector<Kind> kinds;
  size_t objectColumns = 0;
  for (const std::string& name : names) {
    kinds.push_back(booleans.count(name) ? Kind::kBoolean
                    : lists.count(name)  ? Kind::kTuple
                                         : Kind::kText);
    objectColumns += kinds.back() != Kind::kBoolean;
  }
  objects_ = numpy.attr("empty")(py::make_tuple(objectColumns, rows), py::arg("dtype") = "object");
  columns_.reserve(kinds.size());
  size_t objectColumn = 0;
  for (size_t c = 0; c < kinds.size(); ++c) {
    if (kinds[c] == Kind::kBoolean) {
      py::array column = numpy.attr("zeros")(rows, py::arg("dtype") = "bool");
      columns_.emplace_back(kinds[c], column.mutable_data(), rows);
      booleans_[py::str(names[c])] = column;
    } else {
      columns_.emplace_back(kinds[c], objects_.mutable_data(objectColumn++), rows);
    }
  }
}

OutputColumns::~OutputColumns() {
  if (collectorWasOn_) PyGC_Enable();
}

void OutputColumns::add(const OutputCells& cells) {
  size_t index = 0;
  for (size_t r = 0; r < cells.rows; ++r) {
    for (Column& column : columns_) {
      // The thread compared each row with the one above but the first.
      column.add(cells.cell(index),
                 r == 0 ? std::nullopt : std::optional<bool>(cells.repeats[index]));
      ++index;
    }
  }
}

bool OutputColumns::full() const {
  for (const Column& column : columns_) {
    if (!column.full()) return false;
  }
  return true;
}

}  // namespace talvik::python
