// AppendValidUtf8: valid text is copied whole; each maximal part of an
// ill-formed sequence becomes one U+FFFD, wherever it falls.
#include "host/batch/valid_utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvik::host {
namespace {

constexpr char kR[] = "\xEF\xBF\xBD";  // U+FFFD

TEST(ValidUtf8Test, ReplacesEachMaximalIllFormedPartOnce) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::string r = kR;
  const std::vector<Case> cases = {
      {"", ""},
      {"plain ASCII, longer than one word", "plain ASCII, longer than one word"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
      {"a\x80z", "a" + r + "z"},            // a lone continuation byte
      {"\xC0\xAF", r + r},                  // overlong: C0 begins nothing
      {"\xE0\x80\x80", r + r + r},          // overlong three-byte form
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
      {"\xF5z", r + "z"},
      {"\xE2\x82z", r + "z"},  // cut short: one replacement
      {"\xF0\x9F\x98", r},     // cut short at the end
      {"\xFF\xFE", r + r},
      {"12345678\xFF"
       "12345678\xC3\xA9",
       "12345678" + r + "12345678\xC3\xA9"},
  };
  for (const Case& c : cases) {
    std::string out = "kept:";
    AppendValidUtf8(out, c.text);
    EXPECT_EQ(out, "kept:" + c.expected) << ::testing::PrintToString(c.text);
  }
}

// ASCII is passed over many bytes at a time: a sequence must be judged alike
// wherever it falls against those blocks, and in the bytes after the last.
TEST(ValidUtf8Test, JudgesASequenceAlikeAtEveryOffset) {
  struct Case {
    std::string sequence;
    std::string expected;
  };
  const std::string r = kR;
  const std::vector<Case> cases = {
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},  // valid: copied whole
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xFF", r},
      {"\xE2\x82", r},  // cut short by the ASCII after it
      {"\xED\xA0\x80", r + r + r},
  };
  for (const Case& c : cases) {
    for (size_t before = 0; before <= 40; ++before) {
      const std::string lead(before, 'a');
      const std::string tail(40 - before, 'z');
      std::string out;
      AppendValidUtf8(out, lead + c.sequence + tail);
      EXPECT_EQ(out, lead + c.expected + tail)
          << ::testing::PrintToString(c.sequence) << " after " << before << " bytes";
      out.clear();
      AppendValidUtf8(out, lead + c.sequence);
      EXPECT_EQ(out, lead + c.expected)
          << ::testing::PrintToString(c.sequence) << " ending " << before << " bytes";
    }
  }
}

}  // namespace
}  // namespace talvik::host
