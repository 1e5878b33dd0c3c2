// TableSetGrouper: one prepared table set answering a database's calls. A
// request that cannot be grouped (not a request, a NUL inside it, more
// episodes than one request may hold) gets the error record talvik group
// writes for such a line, so that it comes back as a response's errors and
// the query goes on. One call at a time.
#ifndef TALVIK_DATABASE_TABLE_SET_GROUPER_H_
#define TALVIK_DATABASE_TABLE_SET_GROUPER_H_

#include <memory>
#include <string>
#include <string_view>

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
