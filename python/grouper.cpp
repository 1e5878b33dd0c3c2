#include "grouper.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "frame_cells.h"
#include "host/csv/csv_codec.h"
#include "host/pricing/price_writer.h"
#include "refdata/table_layout.h"

namespace talvik::python {

namespace {

// The header is the first line, as in a file.
constexpr uint64_t kFirstRowLine = 2;
// What the option that lets the command use a damaged set is in Python.
constexpr char kAllowDamagedTablesArgument[] = "allow_damaged_tables=True";

// The columns, each of as many cells.
std::vector<CellColumn> CheckedColumns(const std::vector<std::string>& names,
                                       const py::list& columns) {
  if (names.size() != columns.size()) throw py::value_error("one list of cells per column");
  std::vector<CellColumn> checked;
  for (const py::handle& column : columns) {
    checked.emplace_back(column);
    if (checked.back().size() != checked.front().size()) {
      throw py::value_error("every column has as many cells");
    }
  }
  return checked;
}

// The rows of the batch to cut with `left` rows after it, `batches` batches
// submitted: kFrameBatchRows, until every thread has had one; then, near the
// end, less, down to a quarter, so that the threads finish together rather
// than all waiting for the one with the last whole batch.
size_t BatchRows(size_t left, size_t batches, int64_t jobs) {
  const size_t threads = static_cast<size_t>(jobs);
  if (batches < threads) return kFrameBatchRows;
  return std::clamp(left / (2 * threads), kFrameBatchRows / 4, kFrameBatchRows);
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

Grouper::Grouper(std::string directory, bool allowDamaged, const std::string& tariffs,
                 std::string dateColumn)
    : tables_(std::move(directory)), dateColumn_(std::move(dateColumn)) {
  py::gil_scoped_release release;
  if (!tariffs.empty()) {
    tariffs_ = host::TariffSet::load(tariffs, tariffFaults_);
    if (tariffs_) {
      host::PricingOptions options;
      options.dateItem = dateColumn_;
      options.explained = true;
      pricing_.emplace(std::vector<const host::TariffSet*>{tariffs_.get()}, options);
    }
  }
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
  if (preparation_.verdict == host::PreparationVerdict::kReady) {
    frames_.emplace(tables_, tariffs_.get(), dateColumn_);
  }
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

py::list Grouper::tariffFaults() const {
  py::list out;
  for (const host::TariffFault& fault : tariffFaults_) {
    out.append(py::make_tuple(fault.file, fault.line, fault.reason));
  }
  return out;
}

py::tuple Grouper::priceJson(std::string_view request) {
  if (!pricing_) throw std::runtime_error("this grouper has no tariff set: give tariffs=DIR");
  std::string response;
  std::string price;
  std::string line;
  {
    std::string text(request);
    py::gil_scoped_release release;
    std::lock_guard lock(mutex_);
    host::ResponseBuffer buffer(tables_.processor(), false);
    const std::string_view grouped = buffer.process(pricing_->ask(text));
    const host::RecordPricing::Response without =
        pricing_->price(text, grouped, pricing_->stayAdded());
    response.reserve(without.size());
    response.append(without.before).append(without.after);
    host::AppendPriceJson(pricing_->result(), pricing_->manifest(), price);
    line = host::PriceLine(pricing_->result(), pricing_->manifest());
  }
  return py::make_tuple(response, price, line);
}

FrameGrouper& Grouper::frames() {
  if (!frames_) throw std::runtime_error("the tables in " + tables_.directory() + " are not ready");
  return *frames_;
}

py::tuple Grouper::groupRows(const std::vector<std::string>& names, py::list columns,
                             const std::string& mode, const std::string& spellKey,
                             const std::string& episodeKey, py::int_ jobs,
                             const std::unordered_set<std::string>& booleans,
                             const std::unordered_set<std::string>& lists,
                             const std::unordered_set<std::string>& wholeNumbers) {
  FrameGrouper& frames = this->frames();
  const std::vector<CellColumn> cells = CheckedColumns(names, columns);
  const size_t rows = cells.empty() ? 0 : cells.front().size();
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

  // An output column under an input column's name gives back the input's own
  // str where the two cells are equal (the keys, every row's own).
  std::vector<const CellColumn*> inputs;
  for (const std::string& name : outputColumns) {
    auto it = std::find(names.begin(), names.end(), name);
    inputs.push_back(it == names.end() ? nullptr : &cells[it - names.begin()]);
  }
  OutputColumns output(outputColumns, booleans, lists, wholeNumbers, inputs, rows);
  OutputCodes piece;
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
      frames.reuse(std::move(piece));
    }
  };

  // The rows' cells, read in batches of whole spells, grouped while the rest
  // is read and the output taken back. This thread only reads the cells: the
  // threads write them as CSV lines.
  int keyColumn = -1;
  for (size_t c = 0; c < names.size(); ++c) {
    if (names[c] == spellKey) keyColumn = static_cast<int>(c);
  }
  const size_t width = names.size();
  InputRows batch = frames.emptyRows(kFirstRowLine);
  size_t batches = 0;  // submitted
  std::vector<char> lenient(width);
  for (size_t c = 0; c < width; ++c) lenient[c] = !known[c];
  std::string problem;
  std::string key;
  std::string keyText;
  std::string_view keyView;
  for (size_t r = 0; r < rows; ++r) {
    bool newSpell = true;
    // A spell key that cannot be read raises below, as its row is read.
    if (keyColumn >= 0 &&
        CellView(cells[keyColumn][r], !known[keyColumn], keyText, keyView).empty()) {
      newSpell = r == 0 || keyView != key;
      key.assign(keyView);
    }
    if (newSpell && batch.rows() >= BatchRows(rows - r, batches, options.jobs)) {
      frames.submit(std::move(batch));
      ++batches;
      batch = frames.emptyRows(kFirstRowLine + r);
      collect(false);
    }
    for (size_t c = 0; c < width; ++c) {
      PyObject* value = cells[c][r];
      if (!ReadCell(value, lenient[c], batch, problem)) {
        throw py::type_error("column \"" + names[c] + "\", row " + std::to_string(r) + ": " +
                             py::repr(value).cast<std::string>() + " " + problem);
      }
    }
  }
  if (!batch.empty()) frames.submit(std::move(batch));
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
  return py::make_tuple(outputColumns, output.objects(), output.booleans(), output.wholeNumbers(),
                        warnings, carried);
}

}  // namespace talvik::python
