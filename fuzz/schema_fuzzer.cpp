// libFuzzer entry points of the schema target; the target is schema_target.h.
#include <cstddef>
#include <cstdint>

#include "schema_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  talvik::fuzz::schema::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  talvik::fuzz::schema::TestOneInput(data, size);
  return 0;
}
