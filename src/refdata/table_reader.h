// TableReader: reads one enciphered comma-separated table file record by
// record, deciphering it chunk by chunk while it reads. It knows nothing of
// what the tables mean; ReferenceData decides which field counts it accepts.
#ifndef TALVIK_REFDATA_TABLE_READER_H_
#define TALVIK_REFDATA_TABLE_READER_H_

#include <array>
#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "refdata/blowfish.h"

namespace talvik {

struct TableReaderOptions {
  bool skipFirstLine = false;  // the first line is a header
  char separator = ',';
  char quote = '"';
};

class TableReader {
 public:
  static constexpr int32_t kChunkSize = 4096;
  // No table reads past its eighth column. A record's fields past this many
  // are counted but not stored (their text joins the last stored field), so a
  // long run of separators cannot exhaust memory.
  static constexpr size_t kMaxStoredFields = 64;

  TableReader() = default;
  TableReader(const TableReader&) = delete;
  TableReader& operator=(const TableReader&) = delete;

  // Runs the key schedule, opens the file and skips its first line when asked.
  // False when the file cannot be opened, is not a regular file, or the key is
  // empty.
  bool open(const std::string& path, std::string_view key, TableReaderOptions options);

  // Reads the next record: a line ended by a line feed outside quotes. Returns
  // its number of fields (at least 1), or 0 once the data has ended.
  int32_t nextRecord();

  // Whether the current record was ended by its line feed; a last record
  // without one is returned all the same (see TableScan for what that means).
  bool lineEnded() const { return lineEnded_; }

  // The fields of the current record (the first kMaxStoredFields of them),
  // valid until the next call. The caller may move them out.
  std::span<std::string> fields() { return {fields_.data(), fieldCount_}; }
  std::span<const std::string> fields() const { return {fields_.data(), fieldCount_}; }

 private:
  // Reads and deciphers the next chunk; false when no more can be read.
  bool readChunk();
  std::string& newField() {
    if (fieldCount_ < fields_.size()) {
      fields_[fieldCount_].clear();
    } else {
      fields_.emplace_back();
    }
    return fields_[fieldCount_++];
  }
  int32_t recordFieldCount() const;

  Blowfish cipher_;
  std::ifstream stream_;
  int32_t position_ = 0;
  int32_t size_ = 0;
  // Set by a short read: nothing more is read from the file.
  bool endOfData_ = false;
  // Whole blocks only: kChunkSize is a multiple of the block size, so a
  // partial last block is deciphered inside the buffer.
  uint8_t buffer_[kChunkSize] = {};
  // Field strings are kept between records so that their storage is reused.
  std::vector<std::string> fields_;
  size_t fieldCount_ = 0;
  bool lineEnded_ = false;
  // Fields of the current record past kMaxStoredFields.
  size_t unstoredFields_ = 0;
  TableReaderOptions options_;
  // The bytes that end a run of field text outside quotes.
  std::array<bool, 256> stops_{};
};

}  // namespace talvik

#endif  // TALVIK_REFDATA_TABLE_READER_H_
