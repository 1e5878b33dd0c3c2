// The talvik._talvik extension: a prepared table set for Python, its
// requests, its schema, and frames grouped as the command groups CSV. The
// grouping runs without the GIL; each grouper takes one call at a time.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "cli/csv_codec.h"
#include "cli/preparation_report.h"
#include "cli/table_set.h"
#include "frame_grouper.h"

namespace py = pybind11;

namespace talvik::python {

namespace {

constexpr char kListSeparator = ';';
constexpr char kSeparator = ',';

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
    if (view.find_first_of("\r\n") != std::string_view::npos) return "holds a line break";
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
    py::object text = py::str(py::reinterpret_borrow<py::object>(value));
    out += text.cast<std::string>();
    return {};
  }
  // pandas' own missing values.
  const std::string_view type = Py_TYPE(value)->tp_name;
  if (type == "NAType" || type == "NaTType") return {};
  return "is a " + std::string(type);
}

std::string CellText(PyObject* value, std::string& out) {
  if (!PyList_Check(value) && !PyTuple_Check(value)) return ScalarText(value, out);
  py::sequence items = py::reinterpret_borrow<py::sequence>(value);
  std::string item;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += kListSeparator;
    item.clear();
    std::string problem = ScalarText(items[i].ptr(), item);
    if (!problem.empty()) return "has an item that " + problem;
    if (item.find(kListSeparator) != std::string::npos) return "has an item with a \";\"";
    out += item;
  }
  return {};
}

// How an output column is given to Python.
enum class Kind { kText, kBoolean, kList };

// The cells of one output column, written into NumPy memory: flags for a
// boolean column, objects for the others. A text cell equal to the one above
// it shares its object, since spells repeat theirs on every episode.
class ColumnBuilder {
 public:
  ColumnBuilder(Kind kind, void* cells, size_t rows) : kind_(kind), cells_(cells), rows_(rows) {}

  bool full() const { return row_ == rows_; }

  void add(std::string_view cell) {
    if (row_ >= rows_) throw std::length_error("more output rows than input rows");
    if (kind_ == Kind::kBoolean) {
      static_cast<bool*>(cells_)[row_++] = cell == "true";
      return;
    }
    PyObject** objects = static_cast<PyObject**>(cells_);
    PyObject* value = nullptr;
    if (row_ > 0 && kind_ == Kind::kText && cell == last_) {
      value = objects[row_ - 1];
      Py_INCREF(value);
    } else {
      last_.assign(cell);
      value = kind_ == Kind::kText ? Text(cell) : List(cell);
    }
    Py_XDECREF(objects[row_]);  // the None numpy filled in
    objects[row_++] = value;
  }

 private:
  static PyObject* List(std::string_view cell) {
    PyObject* list = PyList_New(0);
    if (!list) throw py::error_already_set();
    if (cell.empty()) return list;
    for (;;) {
      size_t end = cell.find(kListSeparator);
      PyObject* item = Text(cell.substr(0, end));
      PyList_Append(list, item);
      Py_DECREF(item);
      if (end == std::string_view::npos) break;
      cell.remove_prefix(end + 1);
    }
    return list;
  }

  static PyObject* Text(std::string_view text) {
    PyObject* value =
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
    if (!value) throw py::error_already_set();
    return value;
  }

  Kind kind_;
  void* cells_;
  size_t rows_;
  size_t row_ = 0;
  std::string last_;
};

// The cyclic garbage collector is off while a result of millions of objects
// is built, which would otherwise be scanned again and again.
class CollectorPause {
 public:
  CollectorPause() : wasEnabled_(PyGC_Disable()) {}
  ~CollectorPause() {
    if (wasEnabled_) PyGC_Enable();
  }
  CollectorPause(const CollectorPause&) = delete;
  CollectorPause& operator=(const CollectorPause&) = delete;

 private:
  bool wasEnabled_;
};

class Grouper {
 public:
  explicit Grouper(std::string directory) : tables_(std::move(directory)) {
    py::gil_scoped_release release;
    prepared_ = tables_.prepare();
    if (prepared_) frames_.emplace(tables_);
  }

  bool prepared() const { return prepared_; }
  py::dict report() const {
    const PrepareReport& report = tables_.report();
    py::dict out;
    out["folder"] = tables_.directory();
    out["text"] = cli::DescribePreparation(report, tables_.directory());
    out["loaded"] = report.loaded;
    out["missing_files"] = report.missingFiles;
    out["loader_message"] = report.loaderMessage;
    out["failed_modes"] = report.failedModes;
    return out;
  }

  std::string groupJson(std::string_view request) {
    std::string text(request);
    py::gil_scoped_release release;
    std::lock_guard lock(mutex_);
    return tables_.group(text);
  }

  std::string schema() {
    py::gil_scoped_release release;
    std::lock_guard lock(mutex_);
    return tables_.schema();
  }

  // names, columns (lists of cells), ...: the frame; returns the output's
  // column names, its object columns as the rows of one array, its boolean
  // columns by name, and the warnings.
  py::tuple groupRows(const std::vector<std::string>& names, py::list columns,
                      const std::string& mode, const std::string& spellKey,
                      const std::string& episodeKey, int jobs,
                      const std::unordered_set<std::string>& booleans,
                      const std::unordered_set<std::string>& lists) {
    FrameRequest request;
    request.mode = mode;
    request.spellKey = spellKey;
    request.episodeKey = episodeKey;
    request.jobs = jobs;
    readFrame(names, columns, request);

    std::vector<std::string> outputColumns;
    std::string error;
    std::unique_lock<std::mutex> lock;
    {
      py::gil_scoped_release release;
      lock = std::unique_lock(mutex_);
      if (!frames_->start(request, outputColumns, error)) throw py::value_error(error);
    }
    // The threads read the request until they end, however this ends.
    struct Abandon {
      FrameGrouper& frames;
      ~Abandon() {
        py::gil_scoped_release release;
        frames.stop();
      }
    } abandon{*frames_};
    const size_t rows = request.lines.size();

    CollectorPause pause;
    // The object columns as one block, the rows of a (columns, rows) array,
    // which pandas takes as it stands; the boolean ones apart.
    py::module_ numpy = py::module_::import("numpy");
    std::vector<Kind> kinds;
    size_t objectColumns = 0;
    for (const std::string& name : outputColumns) {
      kinds.push_back(booleans.count(name) ? Kind::kBoolean
                      : lists.count(name)  ? Kind::kList
                                           : Kind::kText);
      objectColumns += kinds.back() != Kind::kBoolean;
    }
    py::array block =
        numpy.attr("empty")(py::make_tuple(objectColumns, rows), py::arg("dtype") = "object");
    py::dict flags;
    std::vector<ColumnBuilder> builders;
    builders.reserve(kinds.size());
    size_t objectColumn = 0;
    for (size_t c = 0; c < kinds.size(); ++c) {
      if (kinds[c] == Kind::kBoolean) {
        py::array column = numpy.attr("zeros")(rows, py::arg("dtype") = "bool");
        builders.emplace_back(kinds[c], column.mutable_data(), rows);
        flags[py::str(outputColumns[c])] = column;
      } else {
        builders.emplace_back(kinds[c], block.mutable_data(objectColumn++), rows);
      }
    }
    std::vector<std::string> cells;
    std::string problem;
    std::string piece;
    for (;;) {
      bool more = false;
      {
        py::gil_scoped_release release;
        more = frames_->next(piece);
      }
      if (!more) break;
      std::string_view rest = piece;
      while (!rest.empty()) {
        size_t end = rest.find('\n');
        cli::SplitCsvRow(rest.substr(0, end), kSeparator, cells, problem);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        cells.resize(builders.size());
        for (size_t c = 0; c < builders.size(); ++c) builders[c].add(cells[c]);
      }
    }
    std::string warnings;
    bool grouped = false;
    {
      py::gil_scoped_release release;
      grouped = frames_->finish(warnings, error);
    }
    if (!grouped) throw std::runtime_error(error);
    for (const ColumnBuilder& builder : builders) {
      if (!builder.full())
        throw std::runtime_error("the grouper gave fewer rows than it was given");
    }
    return py::make_tuple(outputColumns, block, flags, warnings);
  }

  py::list modes() const {
    py::list out;
    for (const cli::ModeFields& mode : frames_->catalog().modes()) out.append(mode.name);
    return out;
  }

 private:
  // The frame as CSV lines; a cell no line can hold is a ValueError naming it.
  static void readFrame(const std::vector<std::string>& names, py::list columns,
                        FrameRequest& request) {
    if (names.size() != columns.size()) throw py::value_error("one list of cells per column");
    size_t rows = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
      if (!PyList_Check(columns[c].ptr())) throw py::type_error("each column is a list of cells");
      if (c == 0) rows = PyList_GET_SIZE(columns[c].ptr());
      if (static_cast<size_t>(PyList_GET_SIZE(columns[c].ptr())) != rows) {
        throw py::value_error("every column has as many cells");
      }
    }
    for (size_t c = 0; c < names.size(); ++c) {
      if (c > 0) request.header += kSeparator;
      cli::AppendCsvCell(request.header, names[c], kSeparator);
    }
    int keyColumn = -1;
    for (size_t c = 0; c < names.size(); ++c) {
      if (names[c] == request.spellKey) keyColumn = static_cast<int>(c);
    }
    request.lines.resize(rows);
    std::string cell;
    std::string lastKey;
    for (size_t r = 0; r < rows; ++r) {
      std::string& line = request.lines[r];
      for (size_t c = 0; c < columns.size(); ++c) {
        cell.clear();
        PyObject* value = PyList_GET_ITEM(columns[c].ptr(), r);
        std::string problem = CellText(value, cell);
        if (!problem.empty()) {
          throw py::type_error("column \"" + names[c] + "\", row " + std::to_string(r) + ": " +
                               py::repr(value).cast<std::string>() + " " + problem);
        }
        if (c > 0) line += kSeparator;
        if (columns.size() == 1) {
          // Quoted, so that an empty or blank cell is no blank line, which
          // would be no record.
          line += '"';
          for (char ch : cell) line.append(ch == '"' ? 2 : 1, ch);
          line += '"';
        } else {
          cli::AppendCsvCell(line, cell, kSeparator);
        }
        if (static_cast<int>(c) == keyColumn) {
          if (r > 0 && cell != lastKey) request.spellStarts.push_back(r);
          lastKey = cell;
        }
      }
    }
  }

  cli::TableSet tables_;
  bool prepared_ = false;
  std::optional<FrameGrouper> frames_;
  std::mutex mutex_;
};

}  // namespace

}  // namespace talvik::python

PYBIND11_MODULE(_talvik, module) {
  using talvik::python::Grouper;
  module.doc() = "Talvik's grouper for Python; use the talvik package rather than this module";
  py::class_<Grouper>(module, "TableSet")
      .def(py::init<std::string>(), py::arg("directory"))
      .def_property_readonly("prepared", &Grouper::prepared)
      .def("report", &Grouper::report)
      .def("group_json", &Grouper::groupJson, py::arg("request"))
      .def("schema", &Grouper::schema)
      .def("modes", &Grouper::modes)
      .def("group_rows", &Grouper::groupRows);
}
