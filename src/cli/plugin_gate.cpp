#include "cli/plugin_gate.h"

#include "talvik/talvik.h"

namespace talvik::cli {

std::string PluginGate::schema() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string text(CS_GetSchema(nullptr, 0) + 1, '\0');
  const unsigned count = CS_GetSchema(text.data(), static_cast<unsigned>(text.size()));
  text.resize(count > 0 ? count - 1 : 0);
  return text;
}

std::string PluginGate::group(const std::string& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::string(buffer_.process(request.c_str()));
}

}  // namespace talvik::cli
