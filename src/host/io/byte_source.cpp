/*
 * Copies from the front of a view and shortens it; the bytes must outlive the source.
 */
#include "host/io/byte_source.h"

#include <algorithm>
#include <cstring>

namespace talvik::host {

size_t MemorySource::read(char* data, size_t size) {
  size_t n = std::min(size, bytes_.size());
  // An empty view may have a null pointer, which memcpy must not be given.
  if (n > 0) std::memcpy(data, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return n;
}

}  // namespace talvik::host
