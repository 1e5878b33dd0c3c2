// RecentSpellKeys: a key is known again with the line its last spell began
// on, for at least kRemembered newer spells, and forgotten after 2 *
// kRemembered, so that its memory stays bounded.
#include "host/batch/recent_spell_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace talvik::host {
namespace {

TEST(RecentSpellKeysTest, KnowsKeysOfTheLastSpellsAndForgetsOlderOnes) {
  RecentSpellKeys keys;
  EXPECT_EQ(keys.begin("A", 2), 0u);
  EXPECT_EQ(keys.begin("B", 3), 0u);
  EXPECT_EQ(keys.begin("A", 4), 2u);
  EXPECT_EQ(keys.begin("A", 5), 4u);  // the spell that began last
  EXPECT_EQ(keys.begin("", 6), 0u);
  EXPECT_EQ(keys.begin("", 7), 6u);
  uint64_t line = 10;
  for (size_t i = 0; i + 3 < RecentSpellKeys::kRemembered; ++i) {
    ASSERT_EQ(keys.begin("k" + std::to_string(i), line++), 0u) << i;
  }
  EXPECT_EQ(keys.begin("B", line++), 3u);
  EXPECT_EQ(keys.begin("A", line++), 5u);
  for (size_t i = 0; i < 2 * RecentSpellKeys::kRemembered; ++i) {
    keys.begin("n" + std::to_string(i), line++);
  }
  EXPECT_EQ(keys.begin("A", line++), 0u);
  EXPECT_EQ(keys.begin("B", line), 0u);
}

}  // namespace
}  // namespace talvik::host
