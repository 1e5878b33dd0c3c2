#include "model/text_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "model/item_name.h"

namespace talvik {
namespace {

// The item and code tables index by a hash's low bits. Names and codes that
// differ only in their last characters (numbered columns, rule names) must
// still spread over those bits, or each lookup walks one long run of slots and
// a request of many such names costs time that grows with their square.
TEST(TextHashTest, TextsDifferingOnlyAtTheirEndSpreadOverTheLowBits) {
  const std::string stems[] = {
      "R_",           "Code",           "Diagnosis_",     "GEN_R40",
      "SpellItem_00", "X_123456789abc", "RuleSet_Adult_", "A_rule_set_named_at_some_length_"};
  for (const std::string& stem : stems) {
    std::set<uint32_t> itemSlots;
    std::set<size_t> textSlots;
    for (int i = 0; i < 256; ++i) {
      const std::string text = stem + char('A' + i / 16) + char('a' + i % 16);
      itemSlots.insert(ItemNameHash(text) & 255);
      textSlots.insert(TextHash()(text) & 255);
    }
    // 256 random hashes fill about 162 of 256 slots, these 116 to 163; the
    // hash that folded only after its multiplication filled one.
    EXPECT_GE(itemSlots.size(), 96u) << stem;
    EXPECT_GE(textSlots.size(), 96u) << stem;
  }
}

}  // namespace
}  // namespace talvik
