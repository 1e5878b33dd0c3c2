#include "frame_cells.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace talvik::python {

namespace {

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

std::string CellView(PyObject* value, bool lenient, std::string& text, std::string_view& view) {
  if (StrText(value, view)) return HasLineBreak(view) ? kLineBreak : std::string();
  text.clear();
  std::string problem = CellText(value, text, lenient);
  view = text;
  return problem;
}

bool ReadOtherCell(PyObject* value, bool lenient, InputRows& rows, std::string& problem) {
  std::string_view view;
  if (StrText(value, view)) {
    problem = kLineBreak;
    return false;
  }
  problem = CellText(value, rows.text(), lenient);
  if (!problem.empty()) return false;
  rows.endCell();
  return true;
}

namespace {

// How an output column is given to Python.
enum class Kind { kText, kBoolean, kTuple, kWholeNumber };

// A whole number as Python's str() writes an int: digits without a leading
// zero, "-" before them, and one the int64 of a pandas Int64 column holds.
// Any other text (a sign, spaces, leading zeros) is left to Python to read, so
// that the text of each such number is kept.
bool ReadWholeNumber(std::string_view text, int64_t& value) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 19 || (text.front() == '0' && (text.size() > 1 || negative))) {
    return false;
  }
  uint64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
  }
  const uint64_t most = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (magnitude > most) return false;  // 19 digits do not wrap 64 bits
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

// An object array whose cells are null, each to be written once: made by
// NumPy's constructor, which clears the memory, rather than by numpy.empty,
// which writes None into every cell at once (a pass over the whole memory on
// this thread before any cell is written).
py::array EmptyObjects(std::vector<size_t> shape) {
  return py::array(py::dtype("O"), std::vector<py::ssize_t>(shape.begin(), shape.end()));
}

PyObject* Text(std::string_view text) {
  PyObject* value =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (!value) throw py::error_already_set();
  return value;
}

PyObject* Tuple(std::string_view cell) {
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

}  // namespace

// One output column, written into NumPy memory: flags for a boolean column,
// values and missing flags for a whole-number one, objects for the others
// (text, or a tuple of list items). Equal cells of a batch share one object,
// and those of the first kCachedValues texts the column met share one across
// batches. A whole-number column that meets any other text turns into an
// object column, its rows so far written back as text.
class OutputColumns::Column {
 public:
  Column(std::string name, Kind kind, size_t rows)
      : name_(std::move(name)),
        kind_(kind),
        wholeNumberItem_(kind == Kind::kWholeNumber),
        rows_(rows) {}
  ~Column() {
    for (auto& [text, value] : cache_) Py_DECREF(value);
  }
  Column(Column&& other) noexcept
      : name_(std::move(other.name_)),
        kind_(other.kind_),
        wholeNumberItem_(other.wholeNumberItem_),
        rows_(other.rows_),
        row_(other.row_),
        cells_(other.cells_),
        input_(other.input_),
        own_(std::move(other.own_)),
        missing_(std::move(other.missing_)),
        cache_(std::move(other.cache_)) {
    other.cache_.clear();
  }
  Column(const Column&) = delete;
  Column& operator=(const Column&) = delete;
  Column& operator=(Column&&) = delete;

  const std::string& name() const { return name_; }
  bool wholeNumberItem() const { return wholeNumberItem_; }
  bool full() const { return row_ == rows_; }
  // Writes into NumPy memory of its own (`missing` for a whole-number column).
  void own(py::array values, py::array missing = py::array()) {
    own_ = std::move(values);
    missing_ = std::move(missing);
    cells_ = own_.mutable_data();
  }
  // Writes into the memory of `objects`, one row of the object columns; a
  // text column given an input column takes its equal cells' objects.
  void share(void* objects, const CellColumn* input) {
    cells_ = objects;
    if (kind_ == Kind::kText) input_ = input;
  }
  // The column's own memory as Python takes it: an array, or the values and
  // missing flags of a whole-number column that stayed one.
  py::object array() const {
    if (kind_ == Kind::kWholeNumber) return py::make_tuple(own_, missing_);
    return own_;
  }

  void add(const OutputCodes& codes, size_t column) {
    const size_t rows = codes.rows();
    if (rows > rows_ - row_) throw std::length_error("more output rows than input rows");
    const std::vector<uint32_t>& code = codes.codes(column);
    const size_t values = codes.values(column);
    if (kind_ == Kind::kWholeNumber) {
      std::vector<int64_t> numbers(values);
      std::vector<char> absent(values);
      bool whole = true;
      for (uint32_t v = 0; v < values && whole; ++v) {
        const std::string_view text = codes.value(column, v);
        absent[v] = text.empty();
        whole = absent[v] || ReadWholeNumber(text, numbers[v]);
      }
      if (whole) {
        int64_t* out = static_cast<int64_t*>(cells_) + row_;
        bool* missing = static_cast<bool*>(missing_.mutable_data()) + row_;
        for (size_t r = 0; r < rows; ++r) {
          out[r] = numbers[code[r]];
          missing[r] = absent[code[r]];
        }
        row_ += rows;
        return;
      }
      becomeText();
    }
    if (kind_ == Kind::kBoolean) {
      std::vector<char> flags(values);
      for (uint32_t v = 0; v < values; ++v) flags[v] = codes.value(column, v) == "true";
      bool* out = static_cast<bool*>(cells_) + row_;
      for (size_t r = 0; r < rows; ++r) out[r] = flags[code[r]];
      row_ += rows;
      return;
    }
    // The batch's objects: borrowed from the cache, or held by `made` until
    // the cells hold them; made when first needed where there is an input.
    std::vector<PyObject*> objects(values);
    std::vector<py::object> made;
    if (input_ == nullptr) {
      for (uint32_t v = 0; v < values; ++v) objects[v] = find(codes.value(column, v), made);
      fill(objects.data(), code.data(), rows);
      return;
    }
    PyObject** out = static_cast<PyObject**>(cells_) + row_;
    for (size_t r = 0; r < rows; ++r) {
      const std::string_view text = codes.value(column, code[r]);
      PyObject* value = (*input_)[row_ + r];
      std::string_view given;
      if (!StrText(value, given) || given != text) {
        PyObject*& object = objects[code[r]];
        if (object == nullptr) object = find(text, made);
        value = object;
      }
      Py_INCREF(value);
      out[r] = value;
    }
    row_ += rows;
  }

 private:
  static constexpr size_t kCachedValues = 1024;

  // The object for a text: the cache's, or a new one, kept in the cache while
  // it has room, else in `made`.
  PyObject* find(std::string_view text, std::vector<py::object>& made) {
    key_.assign(text);
    auto it = cache_.find(key_);
    if (it != cache_.end()) return it->second;
    PyObject* value = kind_ == Kind::kTuple ? Tuple(text) : Text(text);
    if (cache_.size() < kCachedValues) {
      cache_.emplace(key_, value);
    } else {
      made.push_back(py::reinterpret_steal<py::object>(value));
    }
    return value;
  }

  // Writes `rows` cells, each the object of its code.
  void fill(PyObject* const* objects, const uint32_t* code, size_t rows) {
    PyObject** out = static_cast<PyObject**>(cells_) + row_;
    for (size_t r = 0; r < rows; ++r) {
      PyObject* value = objects[code[r]];
      Py_INCREF(value);
      out[r] = value;
    }
    row_ += rows;
  }

  // The rows so far of a whole-number column as text, in an object array of
  // its own from now on.
  void becomeText() {
    py::array numbers = std::move(own_);
    py::array missing = std::move(missing_);
    own(EmptyObjects({rows_}));
    kind_ = Kind::kText;
    const size_t rows = row_;
    row_ = 0;
    const int64_t* values = static_cast<const int64_t*>(numbers.data());
    const bool* absent = static_cast<const bool*>(missing.data());
    std::vector<py::object> made;
    for (size_t r = 0; r < rows; ++r) {
      PyObject* value = find(absent[r] ? std::string() : std::to_string(values[r]), made);
      const uint32_t code = 0;
      fill(&value, &code, 1);
    }
  }

  std::string name_;
  Kind kind_;
  bool wholeNumberItem_;
  size_t rows_;
  size_t row_ = 0;
  void* cells_ = nullptr;
  const CellColumn* input_ = nullptr;  // the input column of the same name
  py::array own_;      // the column's own NumPy memory, unless it is a row of the objects
  py::array missing_;  // a whole-number column's missing flags
  std::string key_;
  std::unordered_map<std::string, PyObject*> cache_;
};

OutputColumns::OutputColumns(const std::vector<std::string>& names,
                             const std::unordered_set<std::string>& booleans,
                             const std::unordered_set<std::string>& lists,
                             const std::unordered_set<std::string>& wholeNumbers,
                             const std::vector<const CellColumn*>& inputs, size_t rows)
    : collectorWasOn_(PyGC_Disable()) {
  py::module_ numpy = py::module_::import("numpy");
  std::vector<Kind> kinds;
  size_t objectColumns = 0;
  for (const std::string& name : names) {
    kinds.push_back(booleans.count(name)       ? Kind::kBoolean
                    : lists.count(name)        ? Kind::kTuple
                    : wholeNumbers.count(name) ? Kind::kWholeNumber
                                               : Kind::kText);
    objectColumns += kinds.back() == Kind::kText || kinds.back() == Kind::kTuple;
  }
  objects_ = EmptyObjects({objectColumns, rows});
  columns_.reserve(kinds.size());
  size_t objectColumn = 0;
  for (size_t c = 0; c < kinds.size(); ++c) {
    Column& column = columns_.emplace_back(names[c], kinds[c], rows);
    if (kinds[c] == Kind::kBoolean) {
      column.own(numpy.attr("zeros")(rows, py::arg("dtype") = "bool"));
      booleans_[py::str(names[c])] = column.array();
    } else if (kinds[c] == Kind::kWholeNumber) {
      column.own(numpy.attr("zeros")(rows, py::arg("dtype") = "int64"),
                 numpy.attr("zeros")(rows, py::arg("dtype") = "bool"));
    } else {
      column.share(objects_.mutable_data(objectColumn++), inputs[c]);
    }
  }
}

OutputColumns::~OutputColumns() {
  if (collectorWasOn_) PyGC_Enable();
}

void OutputColumns::add(const OutputCodes& codes) {
  if (codes.columns() != columns_.size()) throw std::length_error("output of another shape");
  for (size_t c = 0; c < columns_.size(); ++c) columns_[c].add(codes, c);
}

bool OutputColumns::full() const {
  for (const Column& column : columns_) {
    if (!column.full()) return false;
  }
  return true;
}

py::dict OutputColumns::wholeNumbers() {
  py::dict out;
  for (const Column& column : columns_) {
    if (column.wholeNumberItem()) out[py::str(column.name())] = column.array();
  }
  return out;
}

}  // namespace talvik::python
