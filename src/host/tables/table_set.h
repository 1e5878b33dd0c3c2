// TableSet: one reference-data table set, prepared by a processor of its own.
// Each set is independent of every other and of the plug-in's exports, so one
// process can hold several sets side by side and answer from any of them.
// A set serves one call at a time.
#ifndef TALVIK_HOST_TABLES_TABLE_SET_H_
#define TALVIK_HOST_TABLES_TABLE_SET_H_

#include <memory>
#include <string>
#include <string_view>

#include "host/tables/response_buffer.h"
#include "plugin/processor.h"

namespace talvik::host {

class TableSet {
 public:
  // `directory` is the prefix the file names are appended to, as CS_Prepare
  // takes it (with its trailing '/').
  explicit TableSet(std::string directory);

  // Loads the tables and prepares every mode; true when all of it succeeded.
  // A set that failed answers as the exports do after a failed CS_Prepare.
  bool prepare();
  // What the last prepare() found.
  const PrepareReport& report() const { return processor_->lastPrepare(); }
  const std::string& directory() const { return directory_; }

  // The response to `request` (up to its first NUL, as a host passes it)
  // exactly as CS_Process writes it, however long.
  std::string group(std::string_view request);
  // The schema document exactly as CS_GetSchema writes it.
  std::string schema();
  // The set's processor, for grouping many requests through a ResponseBuffer
  // of one's own.
  IProcessor& processor() { return *processor_; }

 private:
  std::string directory_;
  // On the heap, so that the buffer's processor stays where it is when the set
  // is moved.
  std::unique_ptr<Processor> processor_;
  ResponseBuffer response_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_TABLES_TABLE_SET_H_
