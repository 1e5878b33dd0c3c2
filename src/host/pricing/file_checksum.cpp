/*
 * Computes a CRC-32 piece by piece as fixed-width text, and checks that a text has that form.
 */
#include "host/pricing/file_checksum.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace talvik::host {

std::string FileChecksum(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most a uInt at a time.
  constexpr size_t kStep = 1u << 30;
  // Each round continues from the previous value: 2.5 GiB takes three rounds, the last of half a
  // GiB.
  for (size_t done = 0; done < bytes.size(); done += kStep) {
    const size_t size = std::min(kStep, bytes.size() - done);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + done), static_cast<uInt>(size));
  }
  char text[9];
  std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(crc & 0xffffffffUL));
  return text;
}

bool IsChecksumText(std::string_view text) {
  if (text.size() != 8) return false;
  for (char c : text) {
    // Capitals are refused, as `FileChecksum` never writes them.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace talvik::host
