/*
 * Forwards schema, group and explain calls to the table set under one mutex, held until the answer
 * has been returned as a string.
 */
#include "cli/table_set_gate.h"

namespace talvik::cli {

std::string TableSetGate::schema() {
  std::lock_guard<std::mutex> lock(mutex_);
  return tables_.schema();
}

std::string TableSetGate::group(std::string_view request) {
  std::lock_guard<std::mutex> lock(mutex_);
  return tables_.group(request);
}

std::string TableSetGate::explain(std::string_view request) {
  std::lock_guard<std::mutex> lock(mutex_);
  return tables_.explain(request);
}

}  // namespace talvik::cli
