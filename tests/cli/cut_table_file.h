// Test helpers for table files cut short on a cipher block's end, as a copy
// that stopped part way leaves them: such a file deciphers whole, so only what
// it lost, or its unended last line, can betray it.
#ifndef TALVIK_TESTS_CLI_CUT_TABLE_FILE_H_
#define TALVIK_TESTS_CLI_CUT_TABLE_FILE_H_

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "refdata/blowfish.h"
#include "refdata/table_key.h"

namespace talvik::test {

// The plain text of an enciphered table file's bytes (its whole blocks).
inline std::string DecipheredTable(std::string bytes) {
  Blowfish cipher;
  cipher.setKey(kTableKey);
  auto* data = reinterpret_cast<uint8_t*>(bytes.data());
  cipher.decipherBuffer(data, data, bytes.size() / Blowfish::kBlockSize * Blowfish::kBlockSize);
  return bytes;
}

// Cuts the table file at `path` on the last block's end at or before
// `fraction` of its size that ends a record (or, unless `onRecordEnd`, that
// falls inside one). The file must hold such a block's end.
inline void CutTableFile(const std::filesystem::path& path, double fraction, bool onRecordEnd) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string plain = DecipheredTable(bytes);
  size_t size = static_cast<size_t>(static_cast<double>(bytes.size()) * fraction) /
                Blowfish::kBlockSize * Blowfish::kBlockSize;
  while (size > 0 && (plain[size - 1] == '\n') != onRecordEnd) size -= Blowfish::kBlockSize;
  std::filesystem::resize_file(path, size);
}

}  // namespace talvik::test

#endif  // TALVIK_TESTS_CLI_CUT_TABLE_FILE_H_
