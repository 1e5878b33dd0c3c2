/*
 * Checks the stream that writes text into a buffer of given size: surplus characters are counted
 * but not stored, and Terminate() ends the stored text with a zero byte.
 */
#include "plugin/bounded_output_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace talvik {
namespace {

struct StreamCase {
  unsigned size;
  std::string text;
  std::string stored;  // the buffer's first `size` bytes afterwards
  unsigned count;
};

TEST(BoundedOutputStreamTest, StoresWhatFitsAndCountsEverything) {
  // The terminator is counted only if it fits: "abc" counts 4 in size 4, but 3 in size 3, where
  // the zero replaces the "c".
  const StreamCase cases[] = {
      {8, "abc", std::string("abc\0", 4) + "xxxx", 4},
      {4, "abc", std::string("abc\0", 4), 4},
      {3, "abc", std::string("ab\0", 3), 3},
      {2, "abcdef", std::string("a\0", 2), 6},
      {1, "abc", std::string("\0", 1), 3},
      {0, "abc", "", 3},
      {4, "", std::string("\0xxx", 4), 1},
  };
  for (const StreamCase& c : cases) {
    // Larger than any tested size, so a write past the limit would change an "x".
    std::string buffer(16, 'x');
    BoundedOutputStream stream(buffer.data(), c.size);
    for (char ch : c.text) stream.put(ch);
    stream.Terminate();
    EXPECT_EQ(stream.count(), c.count) << c.size << " " << c.text;
    EXPECT_EQ(buffer.substr(0, c.stored.size()), c.stored) << c.size << " " << c.text;
    EXPECT_EQ(buffer.substr(c.stored.size()), std::string(16 - c.stored.size(), 'x'));
  }
}

TEST(BoundedOutputStreamTest, NullBufferStoresNothing) {
  BoundedOutputStream stream(nullptr, 100);
  for (char ch : std::string("abc")) stream.put(ch);
  stream.Terminate();
  EXPECT_EQ(stream.count(), 3u);
}

}  // namespace
}  // namespace talvik
