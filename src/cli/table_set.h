// TableSet: one prepared table set with a processor of its own, so that
// several sets, or several copies of one, group side by side in one process.
#ifndef TALVIK_CLI_TABLE_SET_H_
#define TALVIK_CLI_TABLE_SET_H_

#include <string>
#include <string_view>

#include "plugin/processor.h"

namespace talvik::cli {

class TableSet {
 public:
  explicit TableSet(std::string directoryPrefix);

  bool prepare();
  const PrepareReport& report() const { return processor_.lastPrepare(); }
  const std::string& directoryPrefix() const { return directoryPrefix_; }
  // The response to one request, as CS_Process writes it.
  std::string group(std::string_view request);
  std::string schema();
  Processor& processor() { return processor_; }

 private:
  std::string directoryPrefix_;
  Processor processor_;
};

}  // namespace talvik::cli

#endif  // TALVIK_CLI_TABLE_SET_H_
