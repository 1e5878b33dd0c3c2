/*
 * Produces the enciphered bytes of a table in memory, then puts them on disk under a temporary
 * name and renames the result.
 */
#include "refdata/table_writer.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "refdata/blowfish.h"

namespace talvik {

std::string EncipherTable(std::string_view plainText, std::string_view key) {
  Blowfish cipher;
  if (!cipher.setKey(key)) throw std::invalid_argument("the table key is empty");
  std::string text(plainText);
  // Without this line feed the padding blanks would join the last field of the last record.
  if (!text.empty() && text.back() != '\n') text.push_back('\n');
  // With blocks of 8 bytes, a text of 13 leaves 5 over and gets 3 blanks, 16 in all; a text of 16
  // gets none.
  const size_t partial = text.size() % Blowfish::kBlockSize;
  if (partial != 0) text.append(Blowfish::kBlockSize - partial, ' ');
  auto* bytes = reinterpret_cast<uint8_t*>(text.data());
  cipher.encipherBuffer(bytes, bytes, text.size());
  return text;
}

bool WriteTableFile(const std::string& path, std::string_view plainText, std::string_view key) {
  const std::string enciphered = EncipherTable(plainText, key);
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(enciphered.data(), static_cast<std::streamsize>(enciphered.size()));
    // Closing flushes the buffered bytes, so the test after it also catches a write that fails
    // only then.
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace talvik
