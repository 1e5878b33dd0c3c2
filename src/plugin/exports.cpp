// The C entry points of the plug-in and the out-of-line members of the exported
// interface. The one Processor is built on first use and destroyed when the
// library unloads.
#include <new>

#include "plugin/processor.h"
#include "talvik/talvik.h"

IProcessor::IProcessor() = default;
IProcessor::IProcessor(const IProcessor&) = default;
IProcessor::~IProcessor() = default;
IProcessor& IProcessor::operator=(const IProcessor&) = default;

namespace {

constexpr int kInterfaceVersion = 11;
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 1;
const char kPluginName[] = "Talvik";
const char kPluginKind[] = "Processor";
const char kProtocol[] = "JSON";
const char kDescription[] = "Talvik Grouper";

// Holds the processor in static storage. Construction waits for the first call
// that needs it; the holder's own destructor, registered when the library
// loads, destroys the processor when the library unloads. A plain flag guards
// it: the host calls one export at a time, and the library takes no lock.
class ProcessorHolder {
 public:
  ProcessorHolder() = default;
  ProcessorHolder(const ProcessorHolder&) = delete;
  ProcessorHolder& operator=(const ProcessorHolder&) = delete;

  ~ProcessorHolder() {
    if (constructed_) get()->~Processor();
  }

  // The processor, built now if need be; null when building it failed (the
  // flag is cleared again, so a later call tries anew).
  talvik::Processor* instance() {
    if (!constructed_) {
      constructed_ = true;
      try {
        new (storage_) talvik::Processor();
      } catch (...) {
        constructed_ = false;
        return nullptr;
      }
    }
    return get();
  }

 private:
  talvik::Processor* get() { return std::launder(reinterpret_cast<talvik::Processor*>(storage_)); }

  alignas(talvik::Processor) unsigned char storage_[sizeof(talvik::Processor)];
  bool constructed_ = false;
};

ProcessorHolder holder;

}  // namespace

extern "C" {

int GetVersion(void) { return kInterfaceVersion; }
int CS_VersionMjr(void) { return kVersionMajor; }
int CS_VersionMnr(void) { return kVersionMinor; }
const char* CS_PluginName(void) { return kPluginName; }
const char* CS_ProtocolFormat(void) { return kProtocol; }
const char* CS_Description(void) { return kDescription; }

PluginInfo* Info(PluginInfo* info) {
  if (info) {
    info->versionMajor = kVersionMajor;
    info->versionMinor = kVersionMinor;
    info->name = kPluginName;
    info->kind = kPluginKind;
    info->protocol = kProtocol;
    info->description = kDescription;
  }
  return info;
}

IProcessor* GetPlugin(void) { return holder.instance(); }

bool CS_Prepare(const char* directoryPrefix) {
  talvik::Processor* processor = holder.instance();
  return processor && processor->Prepare(directoryPrefix);
}

unsigned CS_GetSchema(char* output, unsigned outputSize) {
  talvik::Processor* processor = holder.instance();
  return processor ? processor->GetSchema(output, outputSize) : 0;
}

unsigned CS_Process(int32_t unused, const char* request, char* output, unsigned outputSize) {
  talvik::Processor* processor = holder.instance();
  return processor ? processor->Process(unused, request, output, outputSize) : 0;
}

unsigned CS_ProcessExplained(int32_t unused, const char* request, char* output,
                             unsigned outputSize) {
  talvik::Processor* processor = holder.instance();
  return processor ? processor->ProcessExplained(unused, request, output, outputSize) : 0;
}

}  // extern "C"
