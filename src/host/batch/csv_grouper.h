// CsvGrouper: groups CSV rows, one request per spell, and writes one output
// row per input row (see csv_input_layout.h and csv_output_layout.h for what
// the columns mean). A row that cannot be read is written as an error row in
// its place; the spell it belongs to (by its key cell wherever it lies, or by
// lying between the spell's rows) is not grouped, and each of its rows is
// written as an error row too. Error rows keep the cells that could be read
// and the number of a readable row in its spell. Blank lines are no records.
// Priced (`priceWith`), each spell's price is on its first grouped row, in
// the price columns.
#ifndef TALVIK_HOST_BATCH_CSV_GROUPER_H_
#define TALVIK_HOST_BATCH_CSV_GROUPER_H_

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/batch/batch_grouper.h"
#include "host/batch/record_pricing.h"
#include "host/csv/csv_episode_writer.h"
#include "host/csv/csv_input_layout.h"
#include "host/csv/csv_output_layout.h"
#include "host/tables/mode_catalog.h"
#include "host/tables/response_buffer.h"

namespace talvik::host {

class CsvGrouper final : public BatchGrouper {
 public:
  // Groups with `processor`, prepared with the tables `catalog` was read from.
  CsvGrouper(IProcessor& processor, const CsvInputLayout& input, const CsvOutputLayout& output,
             const ModeCatalog& catalog, std::string defaultMode, size_t maxLineBytes);
  void group(Batch& batch, BatchResult& result) override;
  void fail(const Batch& batch, std::string_view reason, BatchResult& result) override;
  // Prices every spell with `pricing` (null: none), which must outlive the
  // grouper, on the date in the column `dateColumn` of its first row (-1:
  // none). The output layout must have the price columns when the pricing
  // is written.
  void priceWith(RecordPricing* pricing, int dateColumn = -1) {
    pricing_ = pricing;
    dateColumn_ = dateColumn;
  }

 private:
  struct Row {
    uint64_t line = 0;
    bool readable = false;
    size_t ordinal = 0;  // a readable row's number in its spell, from 1
    std::string problem;
    std::vector<std::string> cells;
  };

  Row& addRow(uint64_t line);
  // How many pending rows come before the spell the last one begins: all but
  // the unreadable rows just before it from the first whose key names its
  // spell, which belong to that spell.
  size_t rowsBeforeSpell() const;
  // Writes the first `count` pending rows, grouped as one spell when any of
  // them is readable, and keeps the rest pending.
  void endSpell(size_t count, BatchResult& result);
  void groupSpell(BatchResult& result);
  // An unreadable row that belongs to the spell being grouped, or null.
  const Row* lostRow() const;
  // Writes every row of a spell that lost `lost` as an error row: grouped
  // from the rest, it would be reported with too few episodes as a success.
  void writeIncompleteSpell(const Row& lost, std::string_view mode, BatchResult& result);
  // Writes every row of the spell as an error row: the readable ones saying
  // `problem` of the spell (its rows already counted as error records when
  // `countedAsErrors`), the others their own.
  void writeUngroupedSpell(std::string_view mode, const std::string& problem, bool countedAsErrors,
                           BatchResult& result);
  std::string_view spellMode(BatchResult& result) const;
  // `askStay`: the request asks for the stay pricing reads too.
  void writeRequest(std::string_view mode, bool askStay);
  // Groups the request written, and prices it when pricing; false when the
  // response is too long to write, `fullLength` long.
  bool processRequest(std::string_view mode, size_t& fullLength);
  // Writes the readable rows from the last response; false when it cannot be
  // read.
  // `spellSuccess`: whether the spell and each of its episodes succeeded.
  bool writeGroupedRows(std::string_view mode, bool& spellSuccess, BatchResult& result);
  void writeUnreadableRow(const Row& row, std::string_view mode, std::string_view problem,
                          BatchResult& result);
  // The key cells and "Group"; a readable row's number in its spell stands
  // in for an episode key column the input does not have.
  void appendKeys(const Row& row, std::string_view mode, std::string& out) const;
  void appendOutcome(const rapidjson::Value& record, const std::vector<std::string>& fields,
                     std::string& out) const;
  void appendValue(std::string& out, const rapidjson::Value& value) const;
  // The price columns' cells, each after a separator: of `price`, or empty
  // (`price` null: a row of a spell whose first row has the price).
  void appendPrice(const PriceResult* price, std::string& out) const;
  // The carried columns' cells and the line column's, each after a separator.
  void appendJoinCells(const Row& row, std::string& out) const;
  void appendCell(std::string& out, std::string_view cell) const;

  const CsvInputLayout& input_;
  const CsvOutputLayout& output_;
  const ModeCatalog& catalog_;
  const std::string defaultMode_;
  const size_t maxLineBytes_;
  const char separator_;

  std::vector<Row> rows_;  // a pool; the first rowCount_ are the pending rows
  size_t rowCount_ = 0;
  size_t readableCount_ = 0;
  size_t firstReadable_ = 0;
  size_t spellRows_ = 0;  // pending rows that make the spell being grouped
  rapidjson::StringBuffer request_;
  ResponseBuffer response_;
  CsvEpisodeWriter episodeWriter_;
  std::string cell_;
  RecordPricing* pricing_ = nullptr;
  int dateColumn_ = -1;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_BATCH_CSV_GROUPER_H_
