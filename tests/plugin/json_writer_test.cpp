#include "plugin/json_writer.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <random>
#include <string>
#include <vector>

#include "plugin/bounded_output_stream.h"

namespace talvik {
namespace {

using namespace std::string_literals;

std::string Written(const std::vector<std::string>& texts, unsigned size = 1 << 16) {
  std::vector<char> buffer(size);
  BoundedOutputStream stream(buffer.data(), size);
  JsonWriter writer(stream);
  writer.startObject();
  writer.key("texts");
  writer.startArray();
  for (const std::string& text : texts) writer.string(text);
  writer.endArray();
  writer.key("n");
  // The lowest int is spelled as a difference because 2147483648 does not fit an int.
  writer.integer(-2147483647 - 1);
  writer.key("b");
  writer.boolean(false);
  writer.key("o");
  writer.startObject();
  writer.endObject();
  writer.endObject();
  stream.Terminate();
  return std::string(buffer.data());
}

// What the response was written with before: RapidJSON's compact writer.
std::string RapidJsonWritten(const std::vector<std::string>& texts) {
  rapidjson::StringBuffer out;
  rapidjson::Writer<rapidjson::StringBuffer> writer(out);
  writer.StartObject();
  writer.Key("texts");
  writer.StartArray();
  for (const std::string& text : texts) {
    // The length is passed so that a text with a NUL inside is written whole.
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  }
  writer.EndArray();
  writer.Key("n");
  writer.Int(-2147483647 - 1);
  writer.Key("b");
  writer.Bool(false);
  writer.Key("o");
  writer.StartObject();
  writer.EndObject();
  writer.EndObject();
  return std::string(out.GetString(), out.GetSize());
}

TEST(JsonWriterTest, EscapesOnlyWhatJsonRequires) {
  // The slash, DEL and the stray byte 0xFF pass unchanged. The s suffix keeps the NUL in the last
  // text, which has three characters.
  EXPECT_EQ(
      Written({"plain", "\"q\" \\ /", "\b\t\n\f\r", "\x01\x1f\x7f", "\xc3\xa9\xff", ""s, "a\0b"s}),
      "{\"texts\":[\"plain\",\"\\\"q\\\" \\\\ /\",\"\\b\\t\\n\\f\\r\",\"\\u0001\\u001F\x7f\","
      "\"\xc3\xa9\xff\",\"\",\"a\\u0000b\"],\"n\":-2147483648,\"b\":false,\"o\":{}}");
}

TEST(JsonWriterTest, WritesWhatRapidJsonWroteForAnyBytes) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> texts;
    for (int t = 0; t < 5; ++t) {
      std::string text(std::uniform_int_distribution<size_t>(0, 40)(random), ' ');
      for (char& c : text) c = static_cast<char>(random() % 256);
      texts.push_back(text);
    }
    ASSERT_EQ(Written(texts), RapidJsonWritten(texts)) << round;
  }
  // Text as it mostly comes, long runs with a byte to escape here and there,
  // which the writer passes over several bytes at a time.
  const std::string rare = "\"\\\x01\x1f\x7f\x80\xff ";
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> texts;
    for (int t = 0; t < 5; ++t) {
      std::string text(std::uniform_int_distribution<size_t>(0, 80)(random), ' ');
      for (char& c : text) {
        c = random() % 16 == 0 ? rare[random() % rare.size()]
                               : static_cast<char>('A' + random() % 58);
      }
      texts.push_back(text);
    }
    ASSERT_EQ(Written(texts), RapidJsonWritten(texts)) << round;
  }
}

// One string written alone, as the writer quotes it.
std::string WrittenString(const std::string& text) {
  std::vector<char> buffer(text.size() * 6 + 3);
  BoundedOutputStream stream(buffer.data(), static_cast<unsigned>(buffer.size()));
  JsonWriter writer(stream);
  writer.string(text);
  stream.Terminate();
  return std::string(buffer.data());
}

// The writer looks for the next byte to escape a block of bytes at a time (16
// or 8, the end of a text read as the block that ends it): every escape at every
// position around those blocks, alone and in pairs, among bytes next to the
// ones escaped that must be copied as they are.
TEST(JsonWriterTest, EscapesAtEveryPositionAroundTheBlocks) {
  const struct {
    char byte;
    std::string_view written;
  } escapes[] = {
      {'"', "\\\""}, {'\\', "\\\\"}, {'\n', "\\n"}, {'\0', "\\u0000"}, {'\x1f', "\\u001F"}};
  const char fillers[] = {'a', ' ', '!', '#', '[', ']', '\x7f', '\x80', '\xff'};
  for (const char filler : fillers) {
    for (size_t size = 0; size <= 49; ++size) {
      const std::string plain(size, filler);
      ASSERT_FALSE(NeedsEscaping(plain)) << size;
      ASSERT_EQ(WrittenString(plain), "\"" + plain + "\"") << size;
      for (size_t at = 0; at < size; ++at) {
        for (const auto& escape : escapes) {
          std::string text = plain;
          text[at] = escape.byte;
          const std::string expected = "\"" + plain.substr(0, at) + std::string(escape.written) +
                                       plain.substr(at + 1) + "\"";
          ASSERT_TRUE(NeedsEscaping(text)) << size << " " << at;
          ASSERT_EQ(WrittenString(text), expected)
              << size << " " << at << " " << static_cast<int>(filler);
        }
        for (size_t second = at + 1; second < size; ++second) {
          std::string text = plain;
          text[at] = '"';
          text[second] = '\x01';
          const std::string expected = "\"" + plain.substr(0, at) + "\\\"" +
                                       plain.substr(at + 1, second - at - 1) + "\\u0001" +
                                       plain.substr(second + 1) + "\"";
          ASSERT_EQ(WrittenString(text), expected) << size << " " << at << " " << second;
        }
      }
    }
  }
}

// The writer's own keys and data item names are written without a scan; they
// must come out as a scanned key does.
TEST(JsonWriterTest, PlainKeysAreWrittenAsScannedKeys) {
  for (const std::string_view name : {"Success", "HRG", "Ccl2D", "A", ""}) {
    std::string written[2];
    for (const bool plain : {false, true}) {
      char buffer[64];
      BoundedOutputStream stream(buffer, sizeof buffer);
      JsonWriter writer(stream);
      writer.startObject();
      // A member written first makes the key under test need a comma before it.
      writer.key("first");
      writer.boolean(true);
      plain ? writer.plainKey(name) : writer.key(name);
      writer.boolean(false);
      writer.endObject();
      stream.Terminate();
      written[plain] = buffer;
    }
    EXPECT_EQ(written[true], written[false]) << name;
  }
}

// A string NeedsEscaping clears is written without a scan, as a scanned
// string is; it flags exactly the texts the writer escapes.
TEST(JsonWriterTest, PlainStringsAreTextsThatNeedNoEscaping) {
  const std::vector<std::string> texts = {"plain", "Core1 OPCS W371 #1", "\xc3\xa9\x7f", "",
                                          "q\"",   "back\\slash",        "tab\t",        "a\0b"s};
  for (const std::string& text : texts) {
    const std::string scanned = Written({text});
    EXPECT_EQ(NeedsEscaping(text), scanned.find("\\") != std::string::npos) << text;
    if (NeedsEscaping(text)) continue;
    char buffer[128];
    BoundedOutputStream stream(buffer, sizeof buffer);
    JsonWriter writer(stream);
    writer.startArray();
    writer.plainString(text);
    writer.plainString(text);
    writer.endArray();
    stream.Terminate();
    EXPECT_EQ(std::string(buffer), "[\"" + text + "\",\"" + text + "\"]");
  }
}

}  // namespace
}  // namespace talvik
