// Enciphering of reference tables, the counterpart of TableReader for the
// table tools and the tests.
#ifndef TALVIK_REFDATA_TABLE_WRITER_H_
#define TALVIK_REFDATA_TABLE_WRITER_H_

#include <string>
#include <string_view>

namespace talvik {

// The enciphered file for `plainText`. A text that does not end with a line
// feed gets one; then blanks pad it to whole cipher blocks. The blanks form a
// last record of one field, which no table accepts, so the padding is never
// loaded. Throws std::invalid_argument for an empty key.
std::string EncipherTable(std::string_view plainText, std::string_view key);

// Writes EncipherTable(plainText, key) to `path`, through a temporary file
// renamed into place so that a failed write leaves no partial table. False
// when the file cannot be written.
bool WriteTableFile(const std::string& path, std::string_view plainText, std::string_view key);

}  // namespace talvik

#endif  // TALVIK_REFDATA_TABLE_WRITER_H_
