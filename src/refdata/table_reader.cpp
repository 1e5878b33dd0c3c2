#include "refdata/table_reader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>

namespace talvik {
namespace {

size_t WholeBlocks(size_t length) {
  return (length + Blowfish::kBlockSize - 1) / Blowfish::kBlockSize * Blowfish::kBlockSize;
}

}  // namespace

bool TableReader::open(const std::string& path, std::string_view key, TableReaderOptions options) {
  options_ = options;
  stops_.fill(false);
  stops_[static_cast<uint8_t>(options.quote)] = true;
  stops_[static_cast<uint8_t>(options.separator)] = true;
  stops_['\n'] = true;
  if (!cipher_.setKey(key)) return false;
  position_ = 0;
  size_ = 0;
  endOfData_ = false;
  // Only a regular file can be a table: a directory reads as an empty one, a
  // pipe blocks the opening and a device such as /dev/zero never ends.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  stream_.open(path, std::ios::in | std::ios::binary);
  if (!stream_.is_open() || !stream_) return false;
  if (options_.skipFirstLine) {
    // The whole first line goes, however many chunks it spans: a header's tail
    // must never be read as data.
    for (;;) {
      if (position_ >= size_ && !readChunk()) break;
      const void* lineFeed = std::memchr(buffer_ + position_, '\n', size_ - position_);
      if (lineFeed != nullptr) {
        position_ = static_cast<int32_t>(static_cast<const uint8_t*>(lineFeed) - buffer_) + 1;
        break;
      }
      position_ = size_;
    }
  }
  return true;
}

bool TableReader::readChunk() {
  position_ = 0;
  size_ = 0;
  if (endOfData_ || !stream_.is_open() || !stream_) {
    endOfData_ = true;
    return false;
  }
  stream_.read(reinterpret_cast<char*>(buffer_), kChunkSize);
  size_ = static_cast<int32_t>(stream_.gcount());
  // A short read, a read error included, is the end of the data.
  if (size_ < kChunkSize) endOfData_ = true;
  // In bounds: the buffer is a whole number of blocks. A file that is not
  // leaves its last bytes deciphered together with stale buffer bytes.
  if (size_ > 0) cipher_.decipherBuffer(buffer_, buffer_, WholeBlocks(size_));
  return true;
}

int32_t TableReader::recordFieldCount() const {
  const size_t count = fieldCount_ + unstoredFields_;
  return static_cast<int32_t>(std::min<size_t>(count, std::numeric_limits<int32_t>::max()));
}

int32_t TableReader::nextRecord() {
  fieldCount_ = 0;
  unstoredFields_ = 0;
  lineEnded_ = false;
  std::string* field = &newField();
  const auto quoteByte = static_cast<uint8_t>(options_.quote);
  const auto separatorByte = static_cast<uint8_t>(options_.separator);
  bool inQuote = false;
  bool readAnything = false;
  const auto append = [&field](const uint8_t* from, const uint8_t* to) {
    field->append(reinterpret_cast<const char*>(from), static_cast<size_t>(to - from));
  };
  for (;;) {
    if (position_ >= size_ && !readChunk()) break;
    const uint8_t* const end = buffer_ + size_;
    while (position_ < size_) {
      readAnything = true;
      const uint8_t* const from = buffer_ + position_;
      if (inQuote) {
        const void* quote = std::memchr(from, quoteByte, end - from);
        if (quote == nullptr) {
          append(from, end);
          position_ = size_;
          break;
        }
        const auto* at = static_cast<const uint8_t*>(quote);
        append(from, at);
        position_ = static_cast<int32_t>(at - buffer_) + 1;
        inQuote = false;
        continue;
      }
      const uint8_t* at = from;
      while (at < end && !stops_[*at]) ++at;
      append(from, at);
      if (at == end) {
        position_ = size_;
        break;
      }
      position_ = static_cast<int32_t>(at - buffer_) + 1;
      if (*at == quoteByte) {
        inQuote = true;
      } else if (*at == separatorByte) {
        if (fieldCount_ < kMaxStoredFields) {
          field = &newField();
        } else {
          ++unstoredFields_;
        }
      } else {
        lineEnded_ = true;
        return recordFieldCount();
      }
    }
  }
  // The data has ended. A last record without its line feed still counts, even
  // when its last field is empty; only a record of which nothing was read is none.
  if (!readAnything) fieldCount_ = 0;
  return recordFieldCount();
}

}  // namespace talvik
