/*
 * Loads the demonstration tables and checks the text TableNames gives for parts of them, passing
 * pointers taken from the same ReferenceData that the names were built over.
 */
#include "refdata/table_names.h"

#include <gtest/gtest.h>

#include "refdata/reference_data.h"

namespace talvik {
namespace {

// Rows, rule sets and lists of the demonstration tables are named as people
// find them in the table sources.
TEST(TableNamesTest, NamesThePartsOfTheDemonstrationTables) {
  ReferenceData data;
  ASSERT_TRUE(data.load(TALVIK_DEMO_TABLES));
  const TableNames names(data);

  const TriggerValueMap* icd = data.triggerItems("Core1", "ICD");
  ASSERT_NE(icd, nullptr);
  auto found = icd->find("B952");
  ASSERT_NE(found, icd->end());
  // The first row of the first group under B952, hence the "#1" in its name: rows are counted from
  // one.
  const TriggerRow& first = found->second.front().rows.front();
  EXPECT_EQ(names.row(&first), "Core1 ICD B952 #1");
  EXPECT_EQ(names.ruleSet(first.rules), "TRUE");
  EXPECT_EQ(names.describe(first.rules->front()), "always holds");

  const RuleSet* rules = data.ruleSet("NAC_ASSESSMENT");
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(names.ruleSet(rules), "NAC_ASSESSMENT");
  for (const RuleDef& rule : *rules) {
    const std::string text = names.describe(rule);
    EXPECT_FALSE(text.empty());
    // A rule without a list has nothing to look up, so only rules that carry one must mention its
    // name.
    if (rule.list != nullptr) {
      EXPECT_NE(text.find(names.list(rule.list)), std::string::npos) << text;
      EXPECT_NE(names.list(rule.list), "?");
    }
  }
  // This row belongs to no loaded table, so it has no name to find and yields the same "?" as a
  // null pointer.
  const TriggerRow stranger;
  EXPECT_EQ(names.row(&stranger), "?");
  EXPECT_EQ(names.ruleSet(nullptr), "?");
}

}  // namespace
}  // namespace talvik
