// A report of a few records in memory with the demonstration tables: the
// batch reporter run as a worker runs it, over JSON lines or a CSV extract
// (its first line the header), for the tests of the report's counts.
#ifndef TALVIK_TESTS_HOST_REPORT_REPORT_FIXTURE_H_
#define TALVIK_TESTS_HOST_REPORT_REPORT_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/batch/csv_grouper.h"
#include "host/batch/json_lines_grouper.h"
#include "host/compare/record_form.h"
#include "host/csv/csv_input_layout.h"
#include "host/csv/csv_output_layout.h"
#include "host/pricing/tariff_set.h"
#include "host/report/batch_reporter.h"
#include "host/report/mode_inputs.h"
#include "host/report/observing_processor.h"
#include "host/report/report_tally.h"
#include "host/tables/mode_catalog.h"
#include "host/tables/table_set.h"

namespace talvik::host {

class ReportFixture : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    set_ = new TableSet(TALVIK_DEMO_TABLES);
    ASSERT_TRUE(set_->prepare());
    catalog_ = new ModeCatalog;
    ASSERT_TRUE(catalog_->parse(set_->schema()));
    inputs_ = new ModeInputs;
    ASSERT_TRUE(inputs_->parse(set_->schema()));
  }
  static void TearDownTestSuite() {
    delete inputs_;
    delete catalog_;
    delete set_;
  }

  // The tally of `lines` as one batch, from line 1; `index` gets the spell
  // index rows when given.
  static ReportTally ReportJson(const std::string& lines, const TariffSet* tariffs = nullptr,
                                std::string* index = nullptr) {
    ObservingProcessor observer(set_->processor(), {false, tariffs != nullptr});
    JsonLinesGrouper grouper(observer, *catalog_, kMaxLineBytes);
    JsonLinesForm form(*catalog_);
    return Report(lines, 1, &grouper, &observer, form, nullptr, tariffs, index, false);
  }

  // The tally of a CSV extract, its header first, as one batch.
  static ReportTally ReportCsv(const std::string& text, std::string* index = nullptr) {
    const size_t end = text.find('\n');
    CsvInputLayout layout;
    std::string error;
    std::vector<std::string> notes;
    EXPECT_TRUE(layout.build(text.substr(0, end), CsvInputOptions(), error, notes)) << error;
    const CsvOutputLayout rows(layout, *catalog_, nullptr);
    ObservingProcessor observer(set_->processor(), {});
    CsvGrouper grouper(observer, layout, rows, *catalog_, "APC", kMaxLineBytes);
    std::string header = rows.headerRow(',');
    header.pop_back();
    const size_t keys = (layout.spellKeyColumn() >= 0) + (layout.episodeKeyColumn() >= 0);
    CsvRowForm form(header, ',', keys, layout.spellKeyColumn() >= 0, *catalog_);
    return Report(text.substr(end + 1), 2, &grouper, &observer, form, &layout, nullptr, index,
                  false);
  }

  // The tally of `lines` grouped with the tables in `tables` in place of
  // the demonstration tables.
  static ReportTally ReportJsonWith(const std::string& tables, const std::string& lines) {
    TableSet set(tables);
    EXPECT_TRUE(set.prepare());
    ModeCatalog catalog;
    ModeInputs inputs;
    EXPECT_TRUE(catalog.parse(set.schema()) && inputs.parse(set.schema()));
    ObservingProcessor observer(set.processor(), {});
    JsonLinesGrouper grouper(observer, catalog, kMaxLineBytes);
    JsonLinesForm form(catalog);
    return Report(lines, 1, &grouper, &observer, form, nullptr, nullptr, nullptr, false, &catalog,
                  &inputs);
  }

  // `catalog` and `inputs` null: the demonstration tables'.
  static ReportTally Report(const std::string& lines, uint64_t firstLine, BatchGrouper* grouper,
                            ObservingProcessor* observer, const RecordForm& form,
                            const CsvInputLayout* layout, const TariffSet* tariffs,
                            std::string* index, bool groupOutput,
                            const ModeCatalog* catalog = nullptr,
                            const ModeInputs* inputs = nullptr) {
    ReportReading reading;
    reading.catalog = catalog != nullptr ? catalog : catalog_;
    reading.inputs = inputs != nullptr ? inputs : inputs_;
    reading.csv = layout;
    reading.form = &form;
    reading.groupOutput = groupOutput;
    reading.tariffs = tariffs;
    reading.spellIndex = index != nullptr;
    BatchReporter reporter(grouper, observer, reading);
    Batch batch;
    batch.firstLine = firstLine;
    batch.text = lines;
    const BatchResult result = reporter.report(batch);
    if (index) *index = result.output;
    ReportTally tally;
    tally.stats().add(result.stats);
    EXPECT_TRUE(tally.decode(result.tally));
    return tally;
  }

  static TableSet* set_;
  static ModeCatalog* catalog_;
  static ModeInputs* inputs_;
};

inline TableSet* ReportFixture::set_ = nullptr;
inline ModeCatalog* ReportFixture::catalog_ = nullptr;
inline ModeInputs* ReportFixture::inputs_ = nullptr;

}  // namespace talvik::host

#endif  // TALVIK_TESTS_HOST_REPORT_REPORT_FIXTURE_H_
