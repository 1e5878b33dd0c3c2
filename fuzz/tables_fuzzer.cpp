// libFuzzer entry points of the tables target; the target is tables_target.h.
#include <cstddef>
#include <cstdint>

#include "tables_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  talvik::fuzz::tables::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  talvik::fuzz::tables::TestOneInput(data, size);
  return 0;
}
