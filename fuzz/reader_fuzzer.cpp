// libFuzzer entry points of the reader target; the target is reader_target.h.
#include <cstddef>
#include <cstdint>

#include "reader_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  talvik::fuzz::reader::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  talvik::fuzz::reader::TestOneInput(data, size);
  return 0;
}
