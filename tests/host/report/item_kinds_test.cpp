// ItemKinds: every name set is found with its bits, however many there are
// (the table grows), and a name never set, or a prefix of one, has none.
#include <gtest/gtest.h>

#include <string>

#include "host/report/mode_inputs.h"

namespace talvik::host {
namespace {

TEST(ItemKindsTest, FindsEveryNameSetAndNoOther) {
  ItemKinds kinds;
  EXPECT_EQ(kinds.of("Diagnosis"), 0);
  for (int i = 0; i < 100; ++i) {
    kinds.set("Item" + std::to_string(i), static_cast<uint8_t>(1 + i % 7));
  }
  kinds.set("Item5", kDateItem);  // set again: the last bits count
  kinds.set("", kReadItem);       // no name: nothing
  for (int i = 0; i < 100; ++i) {
    const uint8_t expected = i == 5 ? uint8_t{kDateItem} : static_cast<uint8_t>(1 + i % 7);
    EXPECT_EQ(kinds.of("Item" + std::to_string(i)), expected) << i;
  }
  for (const char* other : {"", "Item", "Item100", "item1", "Item1 "}) {
    EXPECT_EQ(kinds.of(other), 0) << other;
  }
}

}  // namespace
}  // namespace talvik::host
