// The checksum a tariff manifest gives for each file: the CRC-32 of the file's
// bytes (zlib's), as eight lower-case hex digits. It catches a file changed
// without its manifest, not a forgery.
#ifndef TALVIK_HOST_PRICING_FILE_CHECKSUM_H_
#define TALVIK_HOST_PRICING_FILE_CHECKSUM_H_

#include <string>
#include <string_view>

namespace talvik::host {

std::string FileChecksum(std::string_view bytes);

// Eight hex digits, as FileChecksum writes them.
bool IsChecksumText(std::string_view text);

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_FILE_CHECKSUM_H_
