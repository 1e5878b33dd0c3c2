// libFuzzer entry points of the cli_lines target; the target is cli_lines_target.h.
#include <cstddef>
#include <cstdint>

#include "cli_lines_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  talvik::fuzz::cli_lines::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  talvik::fuzz::cli_lines::TestOneInput(data, size);
  return 0;
}
