// The demonstration tables built by the build load completely.
#include <gtest/gtest.h>

#include "refdata/reference_data.h"

namespace talvik {
namespace {

TEST(DemoTablesTest, LoadWithEveryFile) {
  ReferenceData data;
  ASSERT_TRUE(data.load(TALVIK_DEMO_TABLES));
  EXPECT_TRUE(data.missingFiles().empty());
  EXPECT_NE(data.ruleSet("TRUE"), nullptr);
  EXPECT_NE(data.list("Approach"), nullptr);
  EXPECT_NE(data.code("UZ01Z"), nullptr);
}

}  // namespace
}  // namespace talvik
