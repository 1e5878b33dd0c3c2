// libFuzzer entry points of the process target; the target is process_target.h.
#include <cstddef>
#include <cstdint>

#include "process_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  talvik::fuzz::process::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  talvik::fuzz::process::TestOneInput(data, size);
  return 0;
}
