// TableReader on enciphered files written for each case: record splitting,
// quoting, chunk boundaries, the end of the data, and damaged files.
#include "refdata/table_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "refdata/blowfish.h"
#include "refdata/table_key.h"

namespace talvik {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Enciphers `plain` block by block as the tables are, without the writer's
// line feed and padding, so that each case controls every byte. A partial
// last block is left as plain bytes (a damaged file).
std::string EncipherExactly(std::string plain, std::string_view key = kTableKey) {
  Blowfish cipher;
  cipher.setKey(key);
  auto* bytes = reinterpret_cast<uint8_t*>(plain.data());
  cipher.encipherBuffer(bytes, bytes, plain.size() - plain.size() % 8);
  return plain;
}

class TempFile {
 public:
  explicit TempFile(const std::string& bytes)
      : path_((std::filesystem::temp_directory_path() /
               ("talvik-reader-" + std::to_string(::getpid()) + "-" + std::to_string(next_++)))
                  .string()) {
    std::ofstream(path_, std::ios::binary).write(bytes.data(), bytes.size());
  }
  ~TempFile() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }

 private:
  static inline int next_ = 0;
  std::string path_;
};

// Every record until nextRecord returns 0, with a bound so that a reader that
// never ends fails the test instead of hanging it.
Records ReadAll(TableReader& reader, size_t bound = 100000) {
  Records records;
  while (records.size() < bound) {
    const int32_t count = reader.nextRecord();
    if (count == 0) break;
    EXPECT_EQ(static_cast<size_t>(count), reader.fields().size());
    records.emplace_back(reader.fields().begin(), reader.fields().end());
  }
  EXPECT_LT(records.size(), bound) << "the reader does not end";
  EXPECT_EQ(reader.nextRecord(), 0) << "the end of the data is not lasting";
  return records;
}

Records ReadPlain(const std::string& plain, bool skipFirstLine = false) {
  TempFile file(EncipherExactly(plain));
  TableReader reader;
  EXPECT_TRUE(reader.open(file.path(), kTableKey, {skipFirstLine, ',', '"'}));
  return ReadAll(reader);
}

struct ReaderCase {
  const char* what;
  std::string plain;  // a whole number of 8-byte blocks
  bool skipFirstLine;
  Records expected;
};

class TableReaderCaseTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(TableReaderCaseTest, SplitsRecordsAndFields) {
  const ReaderCase& c = GetParam();
  ASSERT_EQ(c.plain.size() % 8, 0u) << c.what;
  EXPECT_EQ(ReadPlain(c.plain, c.skipFirstLine), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableReaderCaseTest,
    ::testing::Values(
        ReaderCase{"empty file", "", false, {}},
        ReaderCase{"three fields", "a,b,cde\n", false, {{"a", "b", "cde"}}},
        ReaderCase{"an empty line is one empty field", "\nabcdef\n", false, {{""}, {"abcdef"}}},
        ReaderCase{"empty middle field", "a,,cdef\n", false, {{"a", "", "cdef"}}},
        ReaderCase{"trailing separator", "abcdef,\n", false, {{"abcdef", ""}}},
        ReaderCase{"last record without line feed", "abc\nd,ef", false, {{"abc"}, {"d", "ef"}}},
        // Nothing is lost: the last field being empty does not drop the record.
        ReaderCase{"last record ends with a separator", "abc\ndef,", false, {{"abc"}, {"def", ""}}},
        ReaderCase{"quoted separator", "\"x,y\",z\n", false, {{"x,y", "z"}}},
        ReaderCase{"quoted line feed", "\"x\ny\",z\n", false, {{"x\ny", "z"}}},
        ReaderCase{"doubled quote yields nothing", "a\"\"b,\"\"\n", false, {{"ab", ""}}},
        ReaderCase{"carriage returns stay", "a,b\r\nc\r\n", false, {{"a", "b\r"}, {"c\r"}}},
        ReaderCase{"raw bytes",
                   std::string("a\0b,\xFF\xFE\n\n", 8),
                   false,
                   {{std::string("a\0b", 3), "\xFF\xFE"}, {""}}},
        ReaderCase{
            "padding forms a record of one field", "a,b\n    ", false, {{"a", "b"}, {"    "}}},
        ReaderCase{"first line skipped", "H,H,H\na,b,c,d,e\n", true, {{"a", "b", "c", "d", "e"}}},
        ReaderCase{"only a first line", "HHHHHHHH", true, {}},
        ReaderCase{"skipped first line ends the file", "HHHHHHH\n", true, {}}));

// A file of lines "r<n>,<n>\n" of exactly `size` bytes, the last line filled
// up so that the file ends with a line feed.
std::string NumberedLines(size_t size, size_t& lines) {
  std::string text;
  lines = 0;
  for (;;) {
    std::string line = "r" + std::to_string(lines) + "," + std::to_string(lines) + "\n";
    if (text.size() + line.size() + 12 > size) break;
    text += line;
    ++lines;
  }
  text += "last," + std::string(size - text.size() - 6, 'x') + "\n";
  ++lines;
  return text;
}

TEST(TableReaderTest, RecordsAcrossChunkBoundariesAndWholeChunkFiles) {
  for (size_t size : {4096u, 4104u, 8192u, 3 * 4096u + 8u}) {
    size_t lines = 0;
    const std::string plain = NumberedLines(size, lines);
    ASSERT_EQ(plain.size(), size);
    const Records records = ReadPlain(plain);
    ASSERT_EQ(records.size(), lines) << size;
    for (size_t i = 0; i + 1 < lines; ++i) {
      ASSERT_EQ(records[i], (std::vector<std::string>{"r" + std::to_string(i), std::to_string(i)}))
          << "size " << size << " record " << i;
    }
    EXPECT_EQ(records.back()[1].size(), size - plain.rfind("last,") - 6);
  }
}

TEST(TableReaderTest, ExactChunkFileWithoutFinalLineFeed) {
  std::string plain = "a,b\n" + std::string(4096 - 4, 'z');
  EXPECT_EQ(ReadPlain(plain), (Records{{"a", "b"}, {std::string(4092, 'z')}}));
}

TEST(TableReaderTest, QuotedFieldSpanningChunks) {
  std::string inside = std::string(5000, 'q') + ",\n" + std::string(5000, 'q');
  std::string plain = "a,\"" + inside + "\",b\n";
  plain += std::string(8 - plain.size() % 8, '\n');
  const Records records = ReadPlain(plain);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0], (std::vector<std::string>{"a", inside, "b"}));
}

// The whole header goes even when it is longer than a chunk; its tail is
// never read as a record.
TEST(TableReaderTest, SkipsAFirstLineLongerThanAChunk) {
  for (size_t headerSize : {4095u, 4096u, 4097u, 9000u}) {
    std::string plain = std::string(headerSize - 1, 'h') + "\nx,y\n";
    plain += std::string(8 - plain.size() % 8, '\n');
    const Records records = ReadPlain(plain, true);
    ASSERT_FALSE(records.empty()) << headerSize;
    EXPECT_EQ(records[0], (std::vector<std::string>{"x", "y"})) << headerSize;
  }
}

TEST(TableReaderTest, MissingFileOrEmptyKeyDoesNotOpen) {
  TableReader missing;
  EXPECT_FALSE(missing.open("/nonexistent/talvik/Lists.csv.enc", kTableKey, {}));
  EXPECT_EQ(missing.nextRecord(), 0);
  TempFile file(EncipherExactly("a,b,c\n\n\n"));
  TableReader noKey;
  EXPECT_FALSE(noKey.open(file.path(), "", {}));
  EXPECT_EQ(noKey.nextRecord(), 0);
  // A directory may open, but it holds no records.
  TableReader directory;
  if (directory.open(std::filesystem::temp_directory_path().string(), kTableKey, {})) {
    EXPECT_EQ(directory.nextRecord(), 0);
  }
}

TEST(TableReaderTest, OtherSeparatorAndQuote) {
  TempFile file(EncipherExactly("a;'b;c',d;\n\n\n\n\n\n"));
  TableReader reader;
  ASSERT_TRUE(reader.open(file.path(), kTableKey, {false, ';', '\''}));
  ASSERT_EQ(reader.nextRecord(), 3);
  EXPECT_EQ(reader.fields()[1], "b;c,d");
}

// Damaged files end cleanly: the reader returns some records of garbage and
// then 0, never crashing or hanging.
TEST(TableReaderTest, DamagedFilesEndCleanly) {
  size_t lines = 0;
  const std::string plain = NumberedLines(3 * 4096, lines);
  const std::string good = EncipherExactly(plain);
  std::vector<std::string> damaged;
  for (size_t size : {1u, 7u, 9u, 4095u, 4097u, 8190u}) damaged.push_back(good.substr(0, size));
  damaged.push_back(EncipherExactly(plain, "another key"));
  damaged.push_back(EncipherExactly(plain + "tail", kTableKey));  // not whole blocks
  std::mt19937 random(7);
  std::string noise(20000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  damaged.push_back(noise);
  for (const std::string& bytes : damaged) {
    TempFile file(bytes);
    TableReader reader;
    ASSERT_TRUE(reader.open(file.path(), kTableKey, {}));
    ReadAll(reader);
  }
  // A truncated file keeps its whole blocks: the records before the cut are intact.
  TempFile truncated(good.substr(0, 4097));
  TableReader reader;
  ASSERT_TRUE(reader.open(truncated.path(), kTableKey, {}));
  const Records records = ReadAll(reader);
  ASSERT_GT(records.size(), 100u);
  EXPECT_EQ(records[100], (std::vector<std::string>{"r100", "100"}));
}

// A long file without a single line feed is one record; reading it stays
// linear. (Larger sizes run in the prepare benchmark.)
TEST(TableReaderTest, LongFileWithoutLineFeedIsOneRecord) {
  const size_t size = size_t{64} << 20;
  const std::string block = EncipherExactly("xxxxxxxx");  // ECB: every block alike
  TempFile file("");
  {
    std::ofstream out(file.path(), std::ios::binary);
    std::string chunk;
    for (int i = 0; i < 4096; ++i) chunk += block;
    for (size_t written = 0; written < size; written += chunk.size()) out << chunk;
  }
  TableReader reader;
  ASSERT_TRUE(reader.open(file.path(), kTableKey, {}));
  ASSERT_EQ(reader.nextRecord(), 1);
  EXPECT_EQ(reader.fields()[0].size(), size);
  EXPECT_EQ(reader.nextRecord(), 0);
}

}  // namespace
}  // namespace talvik
