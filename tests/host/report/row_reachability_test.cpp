// The rows no request can reach, a case for each kind of reason, each added
// to the demonstration tables and shown true by the grouper itself; and on
// the demonstration tables no row whose rows the examples fire is claimed.
#include "host/report/row_reachability.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "demo_tables.h"
#include "host/report/fired_rows.h"
#include "host/tables/response_buffer.h"
#include "plugin/processor.h"

namespace talvik::host {
namespace {

const std::string kApc =
    "{\"Group\":\"APC\",\"Spell\":{\"Id\":\"S\",\"Episodes\":[{\"Id\":\"01\",\"PROCODET\":\"X\","
    "\"Age\":\"AGE\",\"SEX\":\"1\",\"CLASSPAT\":\"1\",\"ADMISORC\":\"19\",\"ADMIMETH\":\"11\","
    "\"DISDEST\":\"19\",\"DISMETH\":\"1\",\"EpiDur\":\"2\",\"MAINSPEF\":\"300\",\"TRETSPEF\":"
    "\"300\",\"Diagnosis\":[\"K358\"]}]}}";

class RowReachabilityTest : public testing::Test {
 protected:
  void SetUp() override {
    test::PlainTables added;
    added.ruleDefs =
        "T_NEVER,DGVPInList,Procedure,1,99,,APC_CC_SCORE\n"
        "T_TOO_MUCH,SumDistinctValues,Diagnosis,2,3,50,APC_CC_SCORE\n";
    // After K358's own rows, the last of which always holds.
    added.triggers =
        "Core1,ICD,K358,APC_CHILD,FF99A,Shadowed,TRUE,\n"
        "Core1,ICD,K35Y,T_NEVER,FF99B,A rule that decides nothing,TRUE,\n"
        "Core1,ICD,K35Z,T_TOO_MUCH,FF99C,A sum its list cannot reach,TRUE,\n"
        "Core9,ICD,K358,TRUE,FF99D,A hierarchy no step reads,TRUE,\n"
        "ABP1,HRG7,ZZ99Z,TRUE,BP_NONE,An HRG no row gives,TRUE,\n";
    directory_ = std::make_unique<test::TableDirectory>(DemoTablesWith(added));
    ASSERT_TRUE(data_.load(directory_->prefix()));
    names_ = std::make_unique<TableNames>(data_);
    rows_ = ListTableRows(data_, *names_);
    unreachable_ = FindUnreachableRows(data_, *names_, rows_, directory_->prefix());
    ASSERT_TRUE(processor_.Prepare(directory_->prefix().c_str()));
  }

  std::string reasonOf(const std::string& row) const {
    auto it = unreachable_.find(row);
    return it == unreachable_.end() ? std::string() : it->second;
  }
  // The rows a request fires, by the grouper's explanation.
  FiredRows fire(const std::string& request) {
    ResponseBuffer buffer(processor_, true);
    FiredRows fired;
    fired.countResponse(buffer.process(request.c_str()));
    return fired;
  }

  std::unique_ptr<test::TableDirectory> directory_;
  ReferenceData data_;
  std::unique_ptr<TableNames> names_;
  std::vector<TableRow> rows_;
  UnreachableRows unreachable_;
  Processor processor_;
};

TEST_F(RowReachabilityTest, ARowAfterOneThatAlwaysHoldsIsShadowedByIt) {
  const std::string reason = reasonOf("Core1 ICD K358 #4");
  ASSERT_TRUE(reason.starts_with(kShadowedReason)) << reason;
  EXPECT_NE(reason.find("Core1 ICD K358 #3"), std::string::npos) << reason;
  // A child with K358, what the row asks for, fires an earlier row of K358.
  std::string child = kApc;
  child.replace(child.find("AGE"), 3, "5");
  const FiredRows fired = fire(child);
  EXPECT_FALSE(fired.rows().contains("Core1 ICD K358 #4"));
  EXPECT_TRUE(fired.rows().contains("Core1 ICD K358 #1") ||
              fired.rows().contains("Core1 ICD K358 #2") ||
              fired.rows().contains("Core1 ICD K358 #3"));
}

TEST_F(RowReachabilityTest, ARuleOfATypeThatDecidesNothingCannotHold) {
  const std::string reason = reasonOf("Core1 ICD K35Y #1");
  EXPECT_TRUE(reason.starts_with(kCannotHoldReason)) << reason;
  EXPECT_NE(reason.find("DGVPInList"), std::string::npos) << reason;
}

TEST_F(RowReachabilityTest, ASumItsListCannotReachCannotHold) {
  const std::string reason = reasonOf("Core1 ICD K35Z #1");
  ASSERT_TRUE(reason.starts_with(kCannotHoldReason)) << reason;
  // True by the list itself: its two largest values fall short of 50.
  std::vector<int32_t> values;
  for (const auto& entry : *data_.list("APC_CC_SCORE")) values.push_back(entry.second);
  std::sort(values.rbegin(), values.rend());
  ASSERT_GE(values.size(), 2u);
  EXPECT_LT(values[0] + values[1], 50);
  EXPECT_NE(reason.find("at most " + std::to_string(values[0] + values[1])), std::string::npos)
      << reason;
}

TEST_F(RowReachabilityTest, AHierarchyNoStepReadsIsAnUnreferencedList) {
  const std::string reason = reasonOf("Core9 ICD K358 #1");
  EXPECT_TRUE(reason.starts_with(kUnreferencedReason)) << reason;
  // The request that fires K358's own rows does not reach it.
  std::string adult = kApc;
  adult.replace(adult.find("AGE"), 3, "40");
  const FiredRows fired = fire(adult);
  EXPECT_TRUE(fired.rows().contains("Core1 ICD K358 #3"));
  for (const auto& [row, count] : fired.rows()) EXPECT_FALSE(row.starts_with("Core9")) << row;
}

TEST_F(RowReachabilityTest, AnHRGNoRowGivesIsAnUnreferencedList) {
  const std::string reason = reasonOf("ABP1 HRG7 ZZ99Z #1");
  ASSERT_TRUE(reason.starts_with(kUnreferencedReason)) << reason;
  for (const TableRow& row : rows_) EXPECT_FALSE(row.hrg.starts_with("ZZ99Z")) << row.name;
}

TEST_F(RowReachabilityTest, NoOtherRowIsClaimed) {
  std::set<std::string> claimed;
  for (const auto& [row, reason] : unreachable_) claimed.insert(row);
  EXPECT_EQ(claimed,
            (std::set<std::string>{"ABP1 HRG7 ZZ99Z #1", "Core1 ICD K358 #4", "Core1 ICD K35Y #1",
                                   "Core1 ICD K35Z #1", "Core9 ICD K358 #1"}));
}

// On the demonstration tables, whose examples fire rows of every hierarchy
// (an optional one, UNPCC, among them), none is claimed unreferenced.
TEST(RowReachabilityDemoTest, NoHierarchyTheExamplesReachIsClaimedUnreferenced) {
  ReferenceData data;
  ASSERT_TRUE(data.load(TALVIK_DEMO_TABLES));
  EXPECT_TRUE(UnreferencedTriggers(data, TALVIK_DEMO_TABLES).empty());
}

}  // namespace
}  // namespace talvik::host
