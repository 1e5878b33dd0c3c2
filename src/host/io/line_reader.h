// LineReader: splits a byte source into lines, counting them, and keeps memory
// bounded: a line longer than the limit is skipped to its end and reported as
// oversized instead of being held.
#ifndef TALVIK_HOST_IO_LINE_READER_H_
#define TALVIK_HOST_IO_LINE_READER_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/io/byte_source.h"

namespace talvik::host {

struct Line {
  std::string_view text;   // without the '\n'; valid until the next call of next
  uint64_t number = 0;     // counting from 1
  bool oversized = false;  // longer than the limit; `text` is then empty
};

class LineReader {
 public:
  LineReader(ByteSource& source, size_t maxLineBytes, uint64_t firstLineNumber = 1);

  // The next line; false at the end of the input (or when reading failed:
  // see the source's error). A last line without '\n' is a line all the same.
  bool next(Line& line);

 private:
  // Reads more bytes after those kept; false when the source is exhausted.
  bool fill();

  ByteSource& source_;
  const size_t maxLineBytes_;
  uint64_t nextNumber_;
  std::vector<char> buffer_;
  size_t begin_ = 0;    // first byte not yet returned
  size_t end_ = 0;      // end of the bytes read
  size_t scanned_ = 0;  // bytes from begin_ known to hold no '\n'
  bool exhausted_ = false;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_IO_LINE_READER_H_
