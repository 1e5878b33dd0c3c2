// BatchReporter: the work of `talvik report` on one batch in a worker
// process. Records are grouped by the very batch grouper `talvik group` uses,
// through an ObservingProcessor, so that each spell is counted from the
// request and the response behind the records `talvik group` would write;
// records that were never grouped (a line that is no request, a CSV row that
// cannot be read) are counted from their error records. Input that is
// already `talvik group` output is read as it is. The result's output holds
// the spell index rows (when asked for), its tally the batch's ReportTally,
// its stats what grouping counted.
#ifndef TALVIK_HOST_REPORT_BATCH_REPORTER_H_
#define TALVIK_HOST_REPORT_BATCH_REPORTER_H_

#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

#include "host/batch/batch.h"
#include "host/batch/batch_grouper.h"
#include "host/compare/record_form.h"
#include "host/compare/record_places.h"
#include "host/csv/csv_input_layout.h"
#include "host/pricing/tariff_set.h"
#include "host/report/mode_inputs.h"
#include "host/report/observing_processor.h"
#include "host/report/report_tally.h"
#include "host/report/spell_counter.h"
#include "host/report/spell_index.h"
#include "host/report/spell_outline.h"
#include "host/tables/mode_catalog.h"

namespace talvik::host {

// What a report reads and how; everything it points to outlives the reporter.
struct ReportReading {
  const ModeCatalog* catalog = nullptr;
  const ModeInputs* inputs = nullptr;
  // The CSV input's layout; null for JSON lines.
  const CsvInputLayout* csv = nullptr;
  // How output records read as responses: the grouper's output, or the
  // input itself when it is `talvik group` output.
  const RecordForm* form = nullptr;
  bool groupOutput = false;
  const TariffSet* tariffs = nullptr;  // null: no pricing
  bool spellIndex = false;             // write the spell index rows
};

class BatchReporter {
 public:
  // `grouper` groups through `observer` (both null for `talvik group`
  // output); they must outlive the reporter.
  BatchReporter(BatchGrouper* grouper, ObservingProcessor* observer, ReportReading reading);

  BatchResult report(Batch& batch);
  // For a batch the grouper could not get through: its error records counted.
  BatchResult fail(const Batch& batch, const std::string& reason);

 private:
  struct Record {
    size_t offset = 0;
    std::string_view text;
  };

  void countWarnings(const Batch& batch, BatchResult& result);
  void countUnreadColumns();
  void countGrouped(BatchResult& result);
  void countOutput(BatchResult& result);
  // Counts an error record no request was made for, from its text;
  // `continues`: a further row of the spell of the one counted last.
  void countUngrouped(const RecordPlace& place, std::string_view record, bool continues = false);
  // Reads `request` (may be empty) and `response`, and counts the spell (see
  // SpellCounter::count for `continues`).
  void countSpell(std::string_view mode, std::string_view request, std::string_view response,
                  std::vector<uint64_t> lines, bool continues = false);
  void finish(BatchResult& result);

  BatchGrouper* grouper_;
  ObservingProcessor* observer_;
  const ReportReading reading_;
  std::vector<std::string> unreadColumns_;  // by column: its name when no data item
  SpellCounter counter_;
  ReportTally tally_;
  std::string index_;
  SpellIndex spellIndex_;
  std::vector<RecordPlace> places_;
  std::vector<Record> records_;
  // Each read anew into its pool, emptied first, so that a worker's memory
  // does not grow with the spells it reads.
  rapidjson::MemoryPoolAllocator<> requestPool_;
  rapidjson::MemoryPoolAllocator<> responsePool_;
  rapidjson::Document request_{&requestPool_};
  rapidjson::Document response_{&responsePool_};
  ResponseOutline outline_;
  std::string group_;
  std::string scratch_;
  std::string ungroupedSpell_;  // the Id of the CSV spell whose rows were counted last, ungrouped
  std::vector<std::string> cells_;
  std::string problem_;
};

// The grouping method of a `talvik group` JSON response, which does not name
// it: the method whose output items fit the response's members best, or the
// methods that fit equally ("EM/NCC/NRD/PCC").
std::string InferredMode(const rapidjson::Value& response, const ModeCatalog& catalog);

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_BATCH_REPORTER_H_
