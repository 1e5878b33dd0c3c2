// The talvik._talvik extension: a prepared table set for Python, its
// requests, its schema, and frames grouped as the command groups CSV. The
// grouping runs without the GIL; each grouper takes one call at a time.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "frame_cells.h"
#include "frame_grouper.h"
#include "host/batch/batch.h"
#include "host/csv/csv_codec.h"
#include "host/tables/preparation_report.h"
#include "host/tables/table_set.h"

namespace py = pybind11;

namespace talvik::python {

namespace {

// Rows go to the threads in batches of about this many, each ended with its
// last spell: small enough that the output flows back while the rest is
// grouped.
constexpr size_t kBatchRows = 4096;
// The header is the first line, as in a file.
constexpr uint64_t kFirstRowLine = 2;

// The number of rows; each column must be a list of as many cells.
size_t CheckedRows(const std::vector<std::string>& names, const py::list& columns) {
  if (names.size() != columns.size()) throw py::value_error("one list of cells per column");
  size_t rows = 0;
  for (size_t c = 0; c < columns.size(); ++c) {
    if (!PyList_Check(columns[c].ptr())) throw py::type_error("each column is a list of cells");
    const size_t size = static_cast<size_t>(PyList_GET_SIZE(columns[c].ptr()));
    if (c == 0) rows = size;
    if (size != rows) throw py::value_error("every column has as many cells");
  }
  return rows;
}

// A cell of a line. The only cell of a line is quoted, so that an empty or
// blank one makes no blank line, which would be no record.
void AppendCell(std::string& line, std::string_view cell, bool only) {
  if (!only) {
    host::AppendCsvCell(line, cell, kSeparator);
    return;
  }
  line += '"';
  for (char c : cell) line.append(c == '"' ? 2 : 1, c);
  line += '"';
}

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
    out["text"] = host::DescribePreparation(report, tables_.directory());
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

  std::string explainJson(std::string_view request) {
    std::string text(request);
    py::gil_scoped_release release;
    std::lock_guard lock(mutex_);
    host::ResponseBuffer buffer(tables_.processor(), true);
    return std::string(buffer.process(text.c_str()));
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
    const size_t rows = CheckedRows(names, columns);
    std::string header;
    for (size_t c = 0; c < names.size(); ++c) {
      if (c > 0) header += kSeparator;
      host::AppendCsvCell(header, names[c], kSeparator);
    }
    const FrameOptions options{mode, spellKey, episodeKey, jobs};
    std::vector<std::string> outputColumns;
    std::vector<bool> known;
    std::string error;
    std::unique_lock<std::mutex> lock;
    {
      py::gil_scoped_release release;
      lock = std::unique_lock(mutex_);
      if (!frames_->start(header, options, outputColumns, known, error)) {
        throw py::value_error(error);
      }
    }
    // However this ends, the threads end first.
    struct Abandon {
      FrameGrouper& frames;
      ~Abandon() {
        py::gil_scoped_release release;
        frames.stop();
      }
    } abandon{*frames_};

    OutputColumns output(outputColumns, booleans, lists, rows);
    OutputCells piece;
    auto collect = [&](bool wait) {
      for (;;) {
        bool more = false;
        if (wait) {
          py::gil_scoped_release release;
          more = frames_->next(piece, true);
        } else {
          more = frames_->next(piece, false);
        }
        if (!more) return;
        output.add(piece);
      }
    };

    // The rows as CSV lines, in batches of whole spells, grouped while the
    // rest is written and the output taken back.
    int keyColumn = -1;
    for (size_t c = 0; c < names.size(); ++c) {
      if (names[c] == spellKey) keyColumn = static_cast<int>(c);
    }
    host::Batch batch;
    batch.firstLine = kFirstRowLine;
    size_t batchRows = 0;
    std::string line;
    std::string cell;
    std::string key;
    size_t batchBytes = 0;
    for (size_t r = 0; r < rows; ++r) {
      line.clear();
      bool newSpell = true;
      for (size_t c = 0; c < names.size(); ++c) {
        cell.clear();
        PyObject* value = PyList_GET_ITEM(columns[c].ptr(), r);
        std::string problem = CellText(value, cell, !known[c]);
        if (!problem.empty()) {
          throw py::type_error("column \"" + names[c] + "\", row " + std::to_string(r) + ": " +
                               py::repr(value).cast<std::string>() + " " + problem);
        }
        if (c > 0) line += kSeparator;
        AppendCell(line, cell, names.size() == 1);
        if (static_cast<int>(c) == keyColumn) {
          newSpell = r == 0 || cell != key;
          key.swap(cell);
        }
      }
      if (newSpell && batchRows >= kBatchRows) {
        batchBytes = std::max(batchBytes, batch.text.size());
        frames_->submit(std::move(batch));
        batch = host::Batch();
        batch.firstLine = kFirstRowLine + r;
        batch.text.reserve(batchBytes);
        batchRows = 0;
        collect(false);
      }
      batch.text += line;
      batch.text += '\n';
      ++batchRows;
    }
    if (batchRows > 0) frames_->submit(std::move(batch));
    frames_->close();
    collect(true);

    std::string warnings;
    bool grouped = false;
    {
      py::gil_scoped_release release;
      grouped = frames_->finish(warnings, error);
    }
    if (!grouped) throw std::runtime_error(error);
    if (!output.full()) throw std::runtime_error("the grouper gave fewer rows than it was given");
    return py::make_tuple(outputColumns, output.objects(), output.booleans(), warnings);
  }

  py::list modes() const {
    py::list out;
    for (const host::ModeFields& mode : frames_->catalog().modes()) out.append(mode.name);
    return out;
  }

 private:
  host::TableSet tables_;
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
      .def("explain_json", &Grouper::explainJson, py::arg("request"))
      .def("schema", &Grouper::schema)
      .def("modes", &Grouper::modes)
      .def("group_rows", &Grouper::groupRows);
}
