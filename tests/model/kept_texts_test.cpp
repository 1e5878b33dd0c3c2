#include "model/kept_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvik {
namespace {

// Every view stays the text it was kept as while many more, short, repeated
// and longer than a block, are kept after it; a text kept just before is
// shared.
TEST(KeptTextsTest, ViewsStayValidAsMoreAreKept) {
  KeptTexts texts;
  std::vector<std::string> given;
  std::vector<std::string_view> kept;
  for (int i = 0; i < 3000; ++i) {
    given.push_back(i % 500 == 7 ? std::string(9000, static_cast<char>('a' + i % 26))
                                 : "read by SET_" + std::to_string(i % 40) + ", which failed");
    kept.push_back(texts.keep(given.back()));
  }
  for (size_t i = 0; i < given.size(); ++i) ASSERT_EQ(kept[i], given[i]) << i;
  const std::string_view first = texts.keep("counted by A");
  EXPECT_EQ(texts.keep(std::string("counted by A")).data(), first.data());
  EXPECT_TRUE(texts.keep("").empty());
}

}  // namespace
}  // namespace talvik
