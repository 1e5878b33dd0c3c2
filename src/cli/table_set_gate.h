// TableSetGate: the server's one way into its table set. A set serves one call
// at a time, while the server answers requests on several threads, so every
// call here holds the same lock.
#ifndef TALVIK_CLI_TABLE_SET_GATE_H_
#define TALVIK_CLI_TABLE_SET_GATE_H_

#include <mutex>
#include <string>
#include <string_view>

#include "cli/table_set.h"

namespace talvik::cli {

class TableSetGate {
 public:
  // `tables` must outlive the gate.
  explicit TableSetGate(TableSet& tables) : tables_(tables) {}

  // The schema document as CS_GetSchema writes it.
  std::string schema();
  // The response to one request as CS_Process writes it, however long.
  std::string group(std::string_view request);
  // The response with its explanation, as CS_ProcessExplained writes it.
  std::string explain(std::string_view request);

 private:
  std::mutex mutex_;
  TableSet& tables_;
};

}  // namespace talvik::cli

#endif  // TALVIK_CLI_TABLE_SET_GATE_H_
