// PluginGate: the server's one way into the plug-in. The plug-in serves one call
// at a time, while the server answers requests on several threads, so every
// call here holds the same lock.
#ifndef TALVIK_CLI_PLUGIN_GATE_H_
#define TALVIK_CLI_PLUGIN_GATE_H_

#include <mutex>
#include <string>

#include "cli/response_buffer.h"

namespace talvik::cli {

class PluginGate {
 public:
  // The schema document as CS_GetSchema writes it.
  std::string schema();
  // The response to one request as CS_Process writes it, however long.
  std::string group(const std::string& request);

 private:
  std::mutex mutex_;
  ResponseBuffer buffer_;
};

}  // namespace talvik::cli

#endif  // TALVIK_CLI_PLUGIN_GATE_H_
