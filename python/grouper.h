// Grouper: the C++ half of the Python talvik.Grouper, bound as
// talvik._talvik.Grouper, which talvik.Grouper extends with what is easier in
// Python (dicts, the checks of a frame, the result frame). It holds one table
// set, prepared as the commands prepare it, and answers its requests, its
// schema and its frames, grouped as the command groups CSV; given a tariff
// set, it prices the records as `talvik group --tariffs` does. The grouping
// runs without the GIL; a grouper takes one call at a time.
#ifndef TALVIK_PYTHON_GROUPER_H_
#define TALVIK_PYTHON_GROUPER_H_

#include <pybind11/pybind11.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "frame_grouper.h"
#include "host/batch/record_pricing.h"
#include "host/pricing/tariff_fault.h"
#include "host/pricing/tariff_set.h"
#include "host/tables/preparation_report.h"
#include "host/tables/table_set.h"

namespace py = pybind11;

namespace talvik::python {

class Grouper {
 public:
  // Prepares the set in `directory` through PrepareChecked: a damaged set is
  // refused unless `allowDamaged`. With `tariffs` (a folder; empty: none),
  // loads that tariff set too, to price each record on the date its item or
  // frame column `dateColumn` holds (empty: the set's one period).
  Grouper(std::string directory, bool allowDamaged, const std::string& tariffs,
          std::string dateColumn);

  // How the preparation went, for talvik.TablesError and the warning of a
  // damaged set used all the same: "verdict" ("ready", "damaged" or "not
  // prepared"), "text" (the message, empty for a sound set), "folder", the
  // fields of the preparation report and "damaged_files" (path: problem).
  py::dict preparation() const;

  // The response as CS_Process writes it, and with its "Explain" members as
  // CS_ProcessExplained writes it.
  std::string groupJson(std::string_view request);
  std::string explainJson(std::string_view request);
  // The schema document as CS_GetSchema writes it.
  std::string schemaJson();
  py::list modeNames();

  // The faults of the tariff set, each (file, line, reason), line 0 for a
  // fault of a file as a whole; empty when it loaded or none was given.
  py::list tariffFaults() const;
  // Whether the tariff set prices one period alone, so that a record needs
  // no activity date; false without a set.
  bool singleTariffPeriod() const { return tariffs_ && tariffs_->singlePeriod(); }
  // Groups `request` asking for the stay too, as `talvik group --tariffs`
  // does, and prices it: the response as groupJson gives it, the price as
  // the "Price" member `talvik group --tariffs --explain` writes (each
  // component with its inputs and arithmetic) and that price on one line
  // (the "Price.Why" cell).
  py::tuple priceJson(std::string_view request);

  // names, columns (lists of cells), ...: the frame; returns the output's
  // column names, its object columns as the rows of one array, its boolean
  // columns by name, its whole-number columns by name (see
  // OutputColumns::wholeNumbers), the warnings and the input columns that are
  // no data item (those `talvik group --keep-columns all` carries).
  py::tuple groupRows(const std::vector<std::string>& names, py::list columns,
                      const std::string& mode, const std::string& spellKey,
                      const std::string& episodeKey, py::int_ jobs,
                      const std::unordered_set<std::string>& booleans,
                      const std::unordered_set<std::string>& lists,
                      const std::unordered_set<std::string>& wholeNumbers);

 private:
  // The frame grouper, which only a prepared set has.
  FrameGrouper& frames();

  host::TableSet tables_;
  host::CheckedPreparation preparation_;
  std::vector<host::TariffFault> tariffFaults_;
  std::unique_ptr<host::TariffSet> tariffs_;
  std::string dateColumn_;
  std::optional<host::RecordPricing> pricing_;  // of price(), explained
  std::optional<FrameGrouper> frames_;
  std::mutex mutex_;
};

}  // namespace talvik::python

#endif  // TALVIK_PYTHON_GROUPER_H_
