#include "grouper.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "frame_cells.h"
#include "host/batch/batch.h"
#include "host/csv/csv_codec.h"
#include "refdata/table_layout.h"

namespace talvik::python {

namespace {

// Rows go to the threads in batches of about this many, each ended with its
// last spell: small enough that the output flows back while the rest is
// grouped.
constexpr size_t kBatchRows = 4096;
// The header is the first line, as in a file.
constexpr uint64_t kFirstRowLine = 2;
// What the option that lets the command use a damaged set is in Python.
constexpr char kAllowDamagedTablesArgument[] = "allow_damaged_tables=True";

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

// A Python whole number as a count, those beyond the machine's as its largest.
int64_t SaturatedCount(const py::int_& number) {
  int overflow = 0;
  const long long value = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
  if (overflow != 0) return overflow > 0 ? INT64_MAX : INT64_MIN;
  return static_cast<int64_t>(value);
}

// Whether a file of the set in `directory` cannot be opened.
bool AnyTableFileMissing(const std::string& directory) {
  for (const TableLayout& layout : kTableLayouts) {
    if (!std::ifstream(directory + std::string(layout.fileName))) return true;
  }
  return false;
}

const char* VerdictName(host::PreparationVerdict verdict) {
  switch (verdict) {
    case host::PreparationVerdict::kReady:
      return "ready";
    case host::PreparationVerdict::kDamaged:
      return "damaged";
    case host::PreparationVerdict::kNotPrepared:
      break;
  }
  return "not prepared";
}

}  // namespace

Grouper::Grouper(std::string directory, bool allowDamaged) : tables_(std::move(directory)) {
  py::gil_scoped_release release;
  // A set with a file missing cannot prepare, damaged or not: its error names
  // what is missing rather than offering allow_damaged_tables, which would
  // not help.
  preparation_ =
      host::PrepareChecked(tables_, allowDamaged || AnyTableFileMissing(tables_.directory()));
  // The message names the command's option; Python's is an argument.
  std::string& message = preparation_.message;
  const std::string_view option = host::kAllowDamagedTablesOption;
  if (size_t at = message.find(option); at != std::string::npos) {
    message.replace(at, option.size(), kAllowDamagedTablesArgument);
  }
  if (preparation_.verdict == host::PreparationVerdict::kReady) frames_.emplace(tables_);
}

py::dict Grouper::preparation() const {
  const PrepareReport& report = tables_.report();
  py::dict out;
  out["verdict"] = VerdictName(preparation_.verdict);
  out["text"] = preparation_.message;
  out["folder"] = tables_.directory();
  out["loaded"] = report.loaded;
  out["missing_files"] = report.missingFiles;
  out["loader_message"] = report.loaderMessage;
  out["failed_modes"] = report.failedModes;
  py::dict damaged;
  if (!preparation_.message.empty() &&
      preparation_.verdict != host::PreparationVerdict::kNotPrepared) {
    for (const host::TableFileProblem& file : host::ScanTableSet(tables_.directory())) {
      if (file.opened) damaged[py::str(file.path)] = file.problem;
    }
  }
  out["damaged_files"] = damaged;
  return out;
}

std::string Grouper::groupJson(std::string_view request) {
  std::string text(request);
  py::gil_scoped_release release;
  std::lock_guard lock(mutex_);
  return tables_.group(text);
}

std::string Grouper::explainJson(std::string_view request) {
  std::string text(request);
  py::gil_scoped_release release;
  std::lock_guard lock(mutex_);
  host::ResponseBuffer buffer(tables_.processor(), true);
  return std::string(buffer.process(text.c_str()));
}

std::string Grouper::schemaJson() {
  py::gil_scoped_release release;
  std::lock_guard lock(mutex_);
  return tables_.schema();
}

py::list Grouper::modeNames() {
  py::list out;
  for (const host::ModeFields& mode : frames().catalog().modes()) out.append(mode.name);
  return out;
}

FrameGrouper& Grouper::frames() {
  if (!frames_) throw std::runtime_error("the tables in " + tables_.directory() + " are not ready");
  return *frames_;
}

py::tuple Grouper::groupRows(const std::vector<std::string>& names, py::list columns,
                             const std::string& mode, const std::string& spellKey,
                             const std::string& episodeKey, py::int_ jobs,
                             const std::unordered_set<std::string>& booleans,
                             const std::unordered_set<std::string>& lists) {
  FrameGrouper& frames = this->frames();
  const size_t rows = CheckedRows(names, columns);
  std::string header;
  for (size_t c = 0; c < names.size(); ++c) {
    if (c > 0) header += kSeparator;
    host::AppendCsvCell(header, names[c], kSeparator);
  }
  const FrameOptions options{mode, spellKey, episodeKey, SaturatedCount(jobs)};
  std::vector<std::string> outputColumns;
  std::vector<bool> known;
  std::string error;
  std::unique_lock<std::mutex> lock;
  {
    py::gil_scoped_release release;
    lock = std::unique_lock(mutex_);
    if (!frames.start(header, options, outputColumns, known, error)) {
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
  } abandon{frames};

  OutputColumns output(outputColumns, booleans, lists, rows);
  OutputCells piece;
  auto collect = [&](bool wait) {
    for (;;) {
      bool more = false;
      if (wait) {
        py::gil_scoped_release release;
        more = frames.next(piece, true);
      } else {
        more = frames.next(piece, false);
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
      frames.submit(std::move(batch));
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
  if (batchRows > 0) frames.submit(std::move(batch));
  frames.close();
  collect(true);

  std::string warnings;
  bool grouped = false;
  {
    py::gil_scoped_release release;
    grouped = frames.finish(warnings, error);
  }
  if (!grouped) throw std::runtime_error(error);
  if (!output.full()) throw std::runtime_error("the grouper gave fewer rows than it was given");
  py::list carried;
  for (size_t c = 0; c < names.size(); ++c) {
    if (!known[c]) carried.append(names[c]);
  }
  return py::make_tuple(outputColumns, output.objects(), output.booleans(), warnings, carried);
}

}  // namespace talvik::python
