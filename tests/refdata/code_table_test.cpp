/*
 * Checks that PackedCode, and the CodeSet and CodeMap looked up by such codes, keep the exact
 * text, embedded NULs included. The shared kCodes go into a set and a map and are looked up again,
 * and are copied and moved one by one as PackedCode. A separate test covers repeated insertion,
 * growth to 20000 entries and the order of iteration.
 */
#include "refdata/code_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvik {
namespace {

using namespace std::string_literals;

// Codes around the seven bytes held in the word, with NULs, and long ones.
const std::vector<std::string> kCodes = {
    ""s,     "A"s,       "A\0"s,       "\0"s,       "\0\0"s,         "A01"s,
    "A011"s, "ABCDEFG"s, "ABCDEFG\0"s, "ABCDEFGH"s, "ABCDEFGHI"s,    "ABCDEFGHIJKLMNOPQ"s,
    "K358"s, "k358"s,    "PBC02B"s,    "UZ01Z"s,    "\xff\xfe\xfd"s, "2"s + std::string(40, 'x')};

TEST(CodeTableTest, EveryCodeIsFoundAndNoOtherIs) {
  CodeSet set;
  CodeMap<int32_t> map;
  for (size_t i = 0; i < kCodes.size(); ++i) {
    set.insert(kCodes[i]);
    // The value is the code's index, so two codes mixed up in the map would return the wrong
    // number.
    map.insert_or_assign(kCodes[i], static_cast<int32_t>(i));
  }
  // Equal sizes show that no two codes were merged, such as "A" and "A" followed by a NUL.
  ASSERT_EQ(set.size(), kCodes.size());
  ASSERT_EQ(map.size(), kCodes.size());
  for (size_t i = 0; i < kCodes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(set.count(kCodes[i]), 1u);
    EXPECT_EQ(map.at(kCodes[i]), static_cast<int32_t>(i));
    EXPECT_EQ(std::string(*set.find(kCodes[i])), kCodes[i]);
    EXPECT_EQ(map.find(kCodes[i])->first.view(), kCodes[i]);
  }
  // Near misses: prefixes of stored codes, or stored codes with one more character or NUL.
  for (const std::string& absent : {"B"s, "A0"s, "ABCDEFGHIJ"s, "ABCDEFG\0\0"s, "K35"s}) {
    EXPECT_EQ(set.count(absent), 0u) << absent;
    EXPECT_EQ(map.find(absent), map.end()) << absent;
  }
}

TEST(CodeTableTest, InsertingAgainKeepsOrReplacesAndGrowingKeepsEveryCode) {
  CodeMap<int32_t> map = {{"A01", 1}, {"LONGER-CODE", 2}};
  map.insert_or_assign("A01", 3);
  map.insert_or_assign("LONGER-CODE", 4);
  // The entries are listed in the other order, so equality must not depend on it.
  EXPECT_EQ(map, (CodeMap<int32_t>{{"LONGER-CODE", 4}, {"A01", 3}}));
  CodeSet set;
  for (int i = 0; i < 20000; ++i) set.insert("C" + std::to_string(i * 7919));
  // Already inserted for i = 0, so the size stays at 20000.
  set.insert("C0");
  ASSERT_EQ(set.size(), 20000u);
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(set.count("C" + std::to_string(i * 7919)), 1u);
  // Entries come back in the order they were first inserted.
  EXPECT_EQ(std::string(*set.begin()), "C0");
  EXPECT_EQ(std::string(*(set.begin() + 1)), "C7919");
}

TEST(PackedCodeTest, CopiesAndMovesKeepTheText) {
  for (const std::string& text : kCodes) {
    PackedCode code(text);
    PackedCode copy = code;
    PackedCode moved = std::move(code);
    EXPECT_EQ(copy.view(), text);
    EXPECT_EQ(moved.view(), text);
    EXPECT_EQ(copy, moved);
    // Assigns over a value that already holds text, short or long depending on the code.
    copy = PackedCode("other-and-long");
    EXPECT_EQ(copy.view(), "other-and-long");
  }
}

}  // namespace
}  // namespace talvik
