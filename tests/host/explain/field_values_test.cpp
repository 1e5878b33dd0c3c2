// FieldValues: the demonstration tables' validation lists as people read
// them, runs of numbers shortened and long lists cut.
#include "host/explain/field_values.h"

#include <gtest/gtest.h>

#include <string>

namespace talvik::host {
namespace {

TEST(FieldValuesTest, ListsAreWrittenAsRunsAndValues) {
  FieldValues values;
  ASSERT_TRUE(values.load(TALVIK_DEMO_TABLES));
  struct Case {
    std::string list;
    std::string text;
  };
  const Case cases[] = {
      {"Age", "0 to 120"},  // one run across the widths of unpadded numbers
      {"EPIORDER", "01 to 87"},
      {"SEX", "0 to 2, 9"},
      {"CCAC", "01 to 10, 19, 51, 99, 13, 52 to 59"},  // table order
      {"PerWtBand", "0001_2000, 2001_9999"},
      {"MAINSPEF", "100, 101, 110, 120, 130, 140, 150, 160, 170, 171, ... (41 values)"},
      {"NoSuchList", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(values.describe(c.list), c.text) << c.list;

  FieldValues none;
  EXPECT_FALSE(none.load("/nonexistent/"));
  EXPECT_EQ(none.describe("Age"), "");
}

}  // namespace
}  // namespace talvik::host
