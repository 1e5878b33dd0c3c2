// The cipher against the published test vectors, and the tables' little-endian
// block layout.
#include "refdata/blowfish.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace talvik {
namespace {

struct Vector {
  uint64_t key;
  uint64_t plain;
  uint64_t cipher;
};

// Published vectors, written as the published big-endian numbers.
constexpr Vector kVectors[] = {
    {0x0000000000000000, 0x0000000000000000, 0x4EF997456198DD78},
    {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0x51866FD5B85ECB8A},
    {0x3000000000000000, 0x1000000000000001, 0x7D856F9A613063F2},
    {0x1111111111111111, 0x1111111111111111, 0x2466DD878B963C9D},
    {0x0123456789ABCDEF, 0x1111111111111111, 0x61F9C3802281B096},
    {0x1111111111111111, 0x0123456789ABCDEF, 0x7D0CC630AFDA1EC7},
    {0xFEDCBA9876543210, 0x0123456789ABCDEF, 0x0ACEAB0FC6A0A28D},
};

// Shifting gives the most significant byte first on any host: 0x0123456789ABCDEF becomes 01 23 45
// 67 89 AB CD EF.
std::array<uint8_t, 8> BigEndianBytes(uint64_t value) {
  std::array<uint8_t, 8> bytes;
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
  return bytes;
}

// The same block in the tables' layout: the bytes of each half reversed.
std::array<uint8_t, 8> TableLayoutBytes(uint64_t value) {
  // For 0x0123456789ABCDEF the result is 67 45 23 01 EF CD AB 89. The halves keep their places;
  // just the bytes inside them turn round.
  std::array<uint8_t, 8> big = BigEndianBytes(value);
  return {big[3], big[2], big[1], big[0], big[7], big[6], big[5], big[4]};
}

TEST(BlowfishTest, BlockRoutinesMatchThePublishedVectors) {
  for (const Vector& v : kVectors) {
    Blowfish cipher;
    const std::array<uint8_t, 8> key = BigEndianBytes(v.key);
    ASSERT_TRUE(cipher.setKey(key.data(), key.size()));
    // The block routines work on two numbers, so byte order plays no part here: the high 32 bits
    // go left, the low 32 bits right. Both are changed in place, and deciphering starts from the
    // enciphered pair.
    uint32_t left = static_cast<uint32_t>(v.plain >> 32);
    uint32_t right = static_cast<uint32_t>(v.plain);
    cipher.encipherBlock(left, right);
    EXPECT_EQ((uint64_t{left} << 32) | right, v.cipher) << std::hex << v.key;
    cipher.decipherBlock(left, right);
    EXPECT_EQ((uint64_t{left} << 32) | right, v.plain) << std::hex << v.key;
  }
}

TEST(BlowfishTest, LongTextKey) {
  Blowfish cipher;
  // A key of 26 bytes, where the vectors use 8.
  ASSERT_TRUE(cipher.setKey("abcdefghijklmnopqrstuvwxyz"));
  uint32_t left = 0x424C4F57;  // "BLOWFISH"
  uint32_t right = 0x46495348;
  cipher.encipherBlock(left, right);
  EXPECT_EQ(left, 0x324ED0FEu);
  EXPECT_EQ(right, 0xF413A203u);
}

TEST(BlowfishTest, BuffersUseLittleEndianHalves) {
  for (const Vector& v : kVectors) {
    Blowfish cipher;
    const std::array<uint8_t, 8> key = BigEndianBytes(v.key);
    ASSERT_TRUE(cipher.setKey(key.data(), key.size()));
    std::array<uint8_t, 8> block = TableLayoutBytes(v.plain);
    // Source and destination are the same here, while deciphering below writes to a separate
    // array, so both ways of calling are covered.
    cipher.encipherBuffer(block.data(), block.data(), block.size());
    EXPECT_EQ(block, TableLayoutBytes(v.cipher));
    std::array<uint8_t, 8> out{};
    cipher.decipherBuffer(block.data(), out.data(), block.size());
    EXPECT_EQ(out, TableLayoutBytes(v.plain));
  }
}

TEST(BlowfishTest, EmptyKeyIsRefused) {
  Blowfish cipher;
  // Refusal is a false return, not an exception, so callers have to look at the result of setKey.
  EXPECT_FALSE(cipher.setKey(""));
}

TEST(BlowfishTest, PartialLastBlockTouchesNothingPastTheLength) {
  Blowfish cipher;
  ASSERT_TRUE(cipher.setKey("Q_7430tamarisk"));
  // One whole block and five bytes; the three bytes after them must stay.
  std::string buffer = "0123456789ABC~~~";
  auto* bytes = reinterpret_cast<uint8_t*>(buffer.data());
  // Rounding 13 up to two whole blocks would overwrite the tildes, which fill the string to 16
  // bytes so that such a write stays inside it.
  cipher.encipherBuffer(bytes, bytes, 13);
  EXPECT_EQ(buffer.substr(13), "~~~");
  // Bytes 8 to 12, the partial block, are not compared after the round trip; nothing here promises
  // that they come back.
  cipher.decipherBuffer(bytes, bytes, 13);
  EXPECT_EQ(buffer.substr(0, 8), "01234567");  // whole blocks come back
  EXPECT_EQ(buffer.substr(13), "~~~");
  const std::string before = buffer;
  // A length of zero must leave even the first block as it is.
  cipher.decipherBuffer(bytes, bytes, 0);
  EXPECT_EQ(buffer, before);
}

}  // namespace
}  // namespace talvik
