// TableSetGrouper: one prepared table set answering a database's calls. A
// request that cannot be grouped (not a request, a NUL inside it, more
// episodes than one request may hold) gets the error record talvik group
// writes for such a line, so that it comes back as a response's errors and
// the query goes on; priced, it gets the price of such a record (none, for
// the reason "unreadable"). One call at a time.
#ifndef TALVIK_DATABASE_TABLE_SET_GROUPER_H_
#define TALVIK_DATABASE_TABLE_SET_GROUPER_H_

#include <memory>
#include <string>
#include <string_view>

#include "host/batch/record_pricing.h"
#include "host/pricing/price_result.h"
#include "host/tables/episode_limit.h"
#include "host/tables/response_buffer.h"
#include "host/tables/table_set.h"

namespace talvik::database {

class TableSetGrouper {
 public:
  // `tables` is prepared.
  explicit TableSetGrouper(std::unique_ptr<host::TableSet> tables);

  // The response to `request`, `length` bytes followed by a NUL: as CS_Process
  // writes it (CS_ProcessExplained when `explained`), or an error record.
  // NUL-terminated; valid until the next call.
  std::string_view answer(const char* request, size_t length, bool explained);
  // The price of the record `request` (as answer() takes it) groups to, as
  // `pricing` prices it on `activityDate` (empty: the tariff set's single
  // period). Valid until `pricing` prices again.
  const host::PriceResult& price(const char* request, size_t length, host::RecordPricing& pricing,
                                 std::string_view activityDate);

 private:
  std::string_view refuse(const char* request, std::string_view problem);

  std::unique_ptr<host::TableSet> tables_;
  host::EpisodeLimit episodes_;
  host::ResponseBuffer plain_;
  host::ResponseBuffer explained_;
  std::string refusal_;
};

}  // namespace talvik::database

#endif  // TALVIK_DATABASE_TABLE_SET_GROUPER_H_
