// What the explanation of an admitted spell says, grouped with the small test
// classification through the processor as a host calls CS_ProcessExplained:
// cases the demonstration tables have no row for.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "modes/apc/apc_test_tables.h"
#include "plugin/processor.h"

namespace talvik::test {
namespace {

// The explained response to `request`, grouped with `tables`.
rapidjson::Document Explained(const PlainTables& tables, const std::string& request) {
  TableDirectory dir(tables);
  Processor processor;
  processor.Prepare(dir.prefix().c_str());
  std::vector<char> buffer(1 << 20);
  const unsigned count = processor.ProcessExplained(0, request.c_str(), buffer.data(),
                                                    static_cast<unsigned>(buffer.size()));
  EXPECT_GT(count, 0u);
  EXPECT_LT(count, buffer.size());
  rapidjson::Document document;
  document.Parse(buffer.data());
  return document;
}

// One valid episode with the given codes as JSON arrays.
std::string Request(const std::string& diagnoses, const std::string& procedures) {
  return R"({"Group":"APC","Spell":{"Id":"S1","Episodes":[{"Id":"01","PROCODET":"RX1",)"
         R"("Age":"45","SEX":"1","CLASSPAT":"1","ADMISORC":"19","ADMIMETH":"11",)"
         R"("DISDEST":"19","DISMETH":"1","EpiDur":"3","MAINSPEF":"100","TRETSPEF":"100",)"
         R"("Diagnosis":)" +
         diagnoses + R"(,"Procedure":)" + procedures + "}]}}";
}

// The step of the explanation that fired `row`, or null.
const rapidjson::Value* StepOf(const rapidjson::Value& explain, const std::string& row) {
  for (const auto& step : explain["Steps"].GetArray()) {
    if (step.HasMember("Row") && step["Row"].GetString() == row) return &step;
  }
  return nullptr;
}

// The unbundled step keeps a combined procedure with the procedures as received
// once its row has fired; the sum its row's rule compared was the one before.
TEST(APCExplainTest, ARuleSumIsTheOneItsRowFiredOn) {
  PlainTables tables = ApcTables();
  tables.lists += "T_OLD_VALUE,U211,1\nT_OLD_VALUE,U211+Y981,-3\n";
  tables.ruleDefs += "T_OLD_SUM,SumListValues,ProcedureOld,1,99,1,T_OLD_VALUE\n";
  tables.triggers = WithoutLines(tables.triggers, "URad,") +
                    "URad,Combination,U211+Y981,T_OLD_SUM,RD01A,,TRUE,\n";
  const rapidjson::Document response =
      Explained(tables, Request(R"(["K358"])", R"(["U211","Y981"])"));
  ASSERT_TRUE(response.IsObject());
  const rapidjson::Value& explain = response["Episodes"][0]["Explain"];
  const rapidjson::Value* step = StepOf(explain, "URad OPCS U211+Y981 #1");
  ASSERT_NE(step, nullptr);
  ASSERT_TRUE(step->HasMember("Rules"));
  const rapidjson::Value& rule = (*step)["Rules"][0];
  EXPECT_STREQ(rule["RuleSet"].GetString(), "T_OLD_SUM");
  EXPECT_TRUE(rule["Held"].GetBool());
  EXPECT_TRUE(std::string(rule["Rule"].GetString()).ends_with("add up to at least 1 (here 1)"))
      << rule["Rule"].GetString();
  ASSERT_TRUE(rule.HasMember("Sum"));
  EXPECT_EQ(rule["Sum"].GetInt(), 1);
}

// The explanation copies the tables' names whole only when none of them needs
// escaping: a name with a backslash (a rule set, and a list within a rule's
// words) comes back as it is in the tables.
TEST(APCExplainTest, NamesOfTheTablesThatNeedEscapingAreEscaped) {
  PlainTables tables = ApcTables();
  tables.lists += "T\\OLD_VALUE,U211,1\nT\\OLD_VALUE,U211+Y981,-3\n";
  tables.ruleDefs += "T\\OLD_SUM,SumListValues,ProcedureOld,1,99,1,T\\OLD_VALUE\n";
  tables.triggers = WithoutLines(tables.triggers, "URad,") +
                    "URad,Combination,U211+Y981,T\\OLD_SUM,RD01A,,TRUE,\n";
  const rapidjson::Document response =
      Explained(tables, Request(R"(["K358"])", R"(["U211","Y981"])"));
  ASSERT_TRUE(response.IsObject());
  const rapidjson::Value* step =
      StepOf(response["Episodes"][0]["Explain"], "URad OPCS U211+Y981 #1");
  ASSERT_NE(step, nullptr);
  ASSERT_TRUE(step->HasMember("Rules"));
  const rapidjson::Value& rule = (*step)["Rules"][0];
  EXPECT_STREQ(rule["RuleSet"].GetString(), "T\\OLD_SUM");
  const std::string words = rule["Rule"].GetString();
  EXPECT_NE(words.find("T\\OLD_VALUE"), std::string::npos) << words;
  EXPECT_TRUE(words.ends_with(" (here 1)")) << words;
}

}  // namespace
}  // namespace talvik::test
