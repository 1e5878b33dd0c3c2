// JsonLinesGrouper: groups JSON lines, one request per line, and writes each
// response as a line. A line that is not a request gets a response-shaped
// error record instead, so every input line has exactly one output line;
// blank lines are no records and give none. A byte-order mark before the
// first line is passed over, and the bytes of a response that are not UTF-8
// (the plug-in copies a request's bytes as they are) are written as U+FFFD,
// so that every output line is JSON. Priced (`priceWith`), every line ends
// with a "Price" member, the rest of it as it is without.
#ifndef TALVIK_HOST_BATCH_JSON_LINES_GROUPER_H_
#define TALVIK_HOST_BATCH_JSON_LINES_GROUPER_H_

#include <string>
#include <string_view>

#include "host/batch/batch_grouper.h"
#include "host/batch/record_pricing.h"
#include "host/tables/episode_limit.h"
#include "host/tables/mode_catalog.h"
#include "host/tables/response_buffer.h"

namespace talvik::host {

class JsonLinesGrouper final : public BatchGrouper {
 public:
  // Groups with `processor`, prepared with the tables `catalog` was read from.
  // `explained`: each response carries its explanation (CS_ProcessExplained).
  JsonLinesGrouper(IProcessor& processor, const ModeCatalog& catalog, size_t maxLineBytes,
                   bool explained = false);
  void group(Batch& batch, BatchResult& result) override;
  void fail(const Batch& batch, std::string_view reason, BatchResult& result) override;
  // Prices every record with `pricing` (null: none), which must outlive the
  // grouper.
  void priceWith(RecordPricing* pricing) { pricing_ = pricing; }

 private:
  // `text` is NUL-terminated in place of its line break.
  void groupLine(const char* text, size_t length, uint64_t line, BatchResult& result);
  void writeInputError(uint64_t line, std::string_view problem, BatchResult& result,
                       const std::string* spellId = nullptr);
  // Groups `text` asking for what pricing reads, prices it, and gives the
  // response as it is without what was asked, and its whole length (held or
  // not) in `fullLength`.
  RecordPricing::Response processPriced(const char* text, size_t length, size_t& fullLength);
  // Appends `record` as a line, with `price` as its "Price" member when the
  // pricing is written.
  void writeLine(const RecordPricing::Response& record, const PriceResult* price,
                 BatchResult& result);

  const ModeCatalog& catalog_;
  const size_t maxLineBytes_;
  const EpisodeLimit episodes_;
  ResponseBuffer response_;
  std::string group_;
  RecordPricing* pricing_ = nullptr;
  std::string price_;  // the "Price" member, before it is made valid UTF-8
};

// The error record written for an input record that could not be grouped,
// with the spell's Id when `spellId` is given.
std::string InputErrorRecord(std::string_view message, const std::string* spellId = nullptr);

}  // namespace talvik::host

#endif  // TALVIK_HOST_BATCH_JSON_LINES_GROUPER_H_
