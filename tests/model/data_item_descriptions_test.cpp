#include "model/data_item_descriptions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/data_item_dictionary.h"

namespace talvik {
namespace {

// Each description belongs to an item a response can carry, once, and says
// something; the schema command test checks every published field has one.
TEST(DataItemDescriptionsTest, DescribesEachDictionaryItemOnce) {
  std::set<std::string_view> seen;
  for (const auto& [name, text] : ItemDescriptions()) {
    EXPECT_TRUE(seen.insert(name).second) << name << " described twice";
    EXPECT_FALSE(text.empty()) << name;
    if (name != "Errors") {
      EXPECT_NE(KindOf(std::string(name)), kNotInDictionary) << name;
    }
  }
  for (const char* name : {"HRG", "Diagnosis", "CC_Start_Date", "RenalMod", "SpellSSC"}) {
    EXPECT_FALSE(DescribeItem(name).empty()) << name;
  }
  EXPECT_TRUE(DescribeItem("NoSuchItem").empty());
}

}  // namespace
}  // namespace talvik
