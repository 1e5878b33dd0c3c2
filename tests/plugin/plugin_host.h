// PluginHost: loads the built plug-in with dlopen and calls its exports the way
// a host application does. Unloading it (when no other host holds it) destroys
// the processor, so every PluginHost starts from an unprepared plug-in.
#ifndef TALVIK_TESTS_PLUGIN_PLUGIN_HOST_H_
#define TALVIK_TESTS_PLUGIN_PLUGIN_HOST_H_

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "talvik/talvik.h"

namespace talvik {

class PluginHost {
 public:
  using ProcessFn = unsigned (*)(int32_t, const char*, char*, unsigned);
  using SchemaFn = unsigned (*)(char*, unsigned);
  using PrepareFn = bool (*)(const char*);

  PluginHost() : handle_(dlopen(TALVIK_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) {
      ADD_FAILURE() << "cannot load " << TALVIK_PLUGIN_PATH << ": " << dlerror();
      return;
    }
    process_ = reinterpret_cast<ProcessFn>(symbol("CS_Process"));
    schema_ = reinterpret_cast<SchemaFn>(symbol("CS_GetSchema"));
    prepare_ = reinterpret_cast<PrepareFn>(symbol("CS_Prepare"));
  }
  ~PluginHost() {
    if (handle_) dlclose(handle_);
  }
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  bool loaded() const { return handle_ && process_ && schema_ && prepare_; }

  void* symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

  bool Prepare(const std::string& prefix) { return prepare_(prefix.c_str()); }
  bool PrepareDemo() { return Prepare(TALVIK_DEMO_TABLES); }

  // The raw call, for buffer-size cases.
  unsigned Process(const char* request, char* output, unsigned size) {
    return process_(0, request, output, size);
  }
  // A response that always fits.
  std::string Process(const std::string& request) {
    std::vector<char> buffer(kLargeBuffer);
    unsigned count = process_(0, request.c_str(), buffer.data(), kLargeBuffer);
    EXPECT_LT(count, kLargeBuffer) << "response did not fit";
    return std::string(buffer.data());
  }

  // The explained response, which always fits.
  std::string ProcessExplained(const std::string& request) {
    auto explained = reinterpret_cast<ProcessFn>(symbol("CS_ProcessExplained"));
    if (!explained) {
      ADD_FAILURE() << "no CS_ProcessExplained";
      return {};
    }
    std::vector<char> buffer(kLargeBuffer);
    unsigned count = explained(0, request.c_str(), buffer.data(), kLargeBuffer);
    EXPECT_LT(count, kLargeBuffer) << "response did not fit";
    return std::string(buffer.data());
  }

  unsigned GetSchema(char* output, unsigned size) { return schema_(output, size); }
  std::string Schema() {
    unsigned length = schema_(nullptr, 0);
    std::vector<char> buffer(length + 1);
    EXPECT_EQ(schema_(buffer.data(), length + 1), length + 1);
    return std::string(buffer.data());
  }

  static constexpr unsigned kLargeBuffer = 1 << 20;

 private:
  void* handle_;
  ProcessFn process_ = nullptr;
  SchemaFn schema_ = nullptr;
  PrepareFn prepare_ = nullptr;
};

}  // namespace talvik

#endif  // TALVIK_TESTS_PLUGIN_PLUGIN_HOST_H_
