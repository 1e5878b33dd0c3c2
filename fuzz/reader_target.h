// Reads arbitrary plain text, enciphered as it stands, through TableReader and
// compares every record with a plain reading of the same text: a record is a
// line ended by a line feed outside quotes; a quote character flips quoting and
// is not kept; outside quotes a separator starts a new field; a last line
// without its line feed is a record unless nothing of it was read; with the
// skip flag everything up to the first line feed goes. A record's fields past
// the 64th are counted, their text joining the 64th.
//
// Input: byte 0 bit 0 sets the skip flag, bit 1 makes the separator ";" and
// the quote "'"; the rest is the plain text, cut to whole cipher blocks.
#ifndef TALVIK_FUZZ_READER_TARGET_H_
#define TALVIK_FUZZ_READER_TARGET_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "refdata/blowfish.h"
#include "refdata/table_key.h"
#include "refdata/table_reader.h"

namespace talvik::fuzz::reader {
namespace internal {

struct Record {
  int32_t count = 0;
  std::vector<std::string> fields;
};

inline std::vector<Record> PlainReading(std::string_view text, const TableReaderOptions& options) {
  size_t at = 0;
  if (options.skipFirstLine) {
    const size_t lineFeed = text.find('\n');
    at = lineFeed == std::string_view::npos ? text.size() : lineFeed + 1;
  }
  std::vector<Record> records;
  while (at < text.size()) {
    Record record;
    record.fields.emplace_back();
    record.count = 1;
    bool inQuote = false;
    for (; at < text.size(); ++at) {
      const char c = text[at];
      if (c == options.quote) {
        inQuote = !inQuote;
      } else if (!inQuote && c == options.separator) {
        ++record.count;
        if (record.fields.size() < TableReader::kMaxStoredFields) record.fields.emplace_back();
      } else if (!inQuote && c == '\n') {
        ++at;
        break;
      } else {
        record.fields.back() += c;
      }
    }
    records.push_back(std::move(record));
  }
  return records;
}

inline ScratchDirectory& Directory() {
  static ScratchDirectory directory;
  return directory;
}

}  // namespace internal

inline void Initialize() {}

inline void TestOneInput(const uint8_t* data, size_t size) {
  using namespace internal;
  if (size < 1) return;
  TableReaderOptions options;
  options.skipFirstLine = (data[0] & 1) != 0;
  if ((data[0] & 2) != 0) {
    options.separator = ';';
    options.quote = '\'';
  }
  const size_t length = (size - 1) / Blowfish::kBlockSize * Blowfish::kBlockSize;
  const std::string plain(reinterpret_cast<const char*>(data + 1), length);
  std::string enciphered = plain;
  Blowfish cipher;
  cipher.setKey(kTableKey);
  auto* bytes = reinterpret_cast<uint8_t*>(enciphered.data());
  cipher.encipherBuffer(bytes, bytes, enciphered.size());
  Directory().write("t.csv.enc", enciphered);

  TableReader reader;
  Check(reader.open(Directory().prefix() + "t.csv.enc", kTableKey, options), "open failed");
  for (const Record& want : PlainReading(plain, options)) {
    const int32_t count = reader.nextRecord();
    Check(count == want.count, "a record's field count differs from the plain reading");
    const auto fields = reader.fields();
    Check(fields.size() == want.fields.size(), "a record keeps another number of fields");
    for (size_t i = 0; i < fields.size(); ++i) {
      Check(fields[i] == want.fields[i], "a field differs from the plain reading", fields[i]);
    }
  }
  Check(reader.nextRecord() == 0, "the reader goes on past the end of the text");
  Check(reader.nextRecord() == 0, "the reader goes on past the end of the text");
}

}  // namespace talvik::fuzz::reader

#endif  // TALVIK_FUZZ_READER_TARGET_H_
