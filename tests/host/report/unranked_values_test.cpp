// An unranked value on the demonstration tables: Core4 OPCS A402, which MTPH
// does not rank. The reason is shown true by the tables (MTPH ranks every
// other Core4 OPCS value) and by the grouper (a trauma spell whose only
// procedure is A402 reaches no Core4 OPCS row, the same spell with A401 does);
// a row that may fire is never claimed.
#include "host/report/unranked_values.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/report/fired_rows.h"
#include "host/tables/response_buffer.h"
#include "host/tables/table_set.h"
#include "refdata/table_layout.h"
#include "refdata/table_names.h"

namespace talvik::host {
namespace {

constexpr char kA402[] = "Core4 OPCS A402 #1";

// A trauma spell (S062 triggers Core4 ICD) with one procedure.
std::string TraumaWith(const std::string& procedure) {
  return "{\"Group\":\"APC\",\"Spell\":{\"Id\":\"T\",\"Episodes\":[{\"Id\":\"01\",\"PROCODET\":"
         "\"RX1\",\"Age\":\"28\",\"SEX\":\"1\",\"CLASSPAT\":\"1\",\"ADMISORC\":\"19\","
         "\"ADMIMETH\":\"21\",\"DISDEST\":\"19\",\"DISMETH\":\"1\",\"EpiDur\":\"12\","
         "\"MAINSPEF\":\"110\",\"TRETSPEF\":\"110\",\"Diagnosis\":[\"S720\",\"S062\",\"S224\"],"
         "\"Procedure\":[\"" +
         procedure + "\"]}]}}";
}

class UnrankedValuesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(set_.prepare());
    ASSERT_TRUE(inputs_.parse(set_.schema()));
    ASSERT_TRUE(data_.load(set_.directory()));
    names_ = std::make_unique<TableNames>(data_);
    rows_ = ListTableRows(data_, *names_);
  }

  // The rows of `part` ("Core4 OPCS") a request's explanation names.
  std::vector<std::string> firedOf(const std::string& request, const std::string& part) {
    ResponseBuffer buffer(set_.processor(), true);
    FiredRows fired;
    fired.countResponse(buffer.process(request.c_str()));
    std::vector<std::string> named;
    for (const auto& [row, count] : fired.rows()) {
      if (row.starts_with(part + " ")) named.push_back(row);
    }
    return named;
  }

  TableSet set_{TALVIK_DEMO_TABLES};
  ModeInputs inputs_;
  ReferenceData data_;
  std::unique_ptr<TableNames> names_;
  std::vector<TableRow> rows_;
};

TEST_F(UnrankedValuesTest, AValueTheRankingListLeavesOutIsClaimedWithTheList) {
  // Rows that may fire, a trauma procedure MTPH ranks among them, are not claimed.
  const UnreachableRows unranked =
      FindUnrankedRows(data_, rows_, {"Core1 ICD K358 #1", "Core4 OPCS A401 #1", kA402},
                       set_.directory(), set_.processor(), inputs_);
  ASSERT_EQ(unranked.size(), 1u);
  const std::string& reason = unranked.at(kA402);
  EXPECT_TRUE(reason.starts_with(kUnrankedReason)) << reason;
  EXPECT_NE(reason.find("MTPH"), std::string::npos) << reason;

  // True by the tables: MTPH ranks every other Core4 OPCS value, not A402.
  const ValueList* mtph = data_.list("MTPH");
  ASSERT_NE(mtph, nullptr);
  EXPECT_EQ(mtph->find("A402"), mtph->end());
  for (const TableRow& row : rows_) {
    if (!row.combination && row.hierarchy == "Core4" && row.item == "OPCS" && row.value != "A402") {
      EXPECT_NE(mtph->find(row.value), mtph->end()) << row.name;
    }
  }
  // And by the grouper: in a trauma spell the step reads A401, which MTPH
  // ranks, and passes A402 by.
  for (const std::string procedure : {"A401", "A402"}) {
    EXPECT_FALSE(firedOf(TraumaWith(procedure), "Core4 ICD").empty()) << procedure;
  }
  EXPECT_EQ(firedOf(TraumaWith("A401"), "Core4 OPCS"),
            std::vector<std::string>{"Core4 OPCS A401 #1"});
  EXPECT_TRUE(firedOf(TraumaWith("A402"), "Core4 OPCS").empty());
}

// Where the ranked copy of the tables cannot be made (here a table file is
// missing, so the last copy fails), nothing is claimed and the temporary
// folder goes with the files copied into it.
TEST_F(UnrankedValuesTest, ACopyThatCannotBeMadeLeavesNoFolderBehind) {
  namespace fs = std::filesystem;
  const fs::path scratch =
      fs::temp_directory_path() / ("talvik-unranked-" + std::to_string(getpid()));
  const fs::path temporary = scratch / "tmp";
  const fs::path incomplete = scratch / "incomplete";
  fs::create_directories(temporary);
  fs::create_directories(incomplete);
  for (const TableLayout& layout : kTableLayouts) {
    if (&layout == &kTableLayouts.back()) continue;
    fs::copy_file(set_.directory() + std::string(layout.fileName), incomplete / layout.fileName);
  }
  const char* before = getenv("TMPDIR");
  const std::string kept = before ? before : "";
  setenv("TMPDIR", temporary.c_str(), 1);
  const UnreachableRows unranked =
      FindUnrankedRows(data_, rows_, {kA402}, incomplete.string() + "/", set_.processor(), inputs_);
  if (before) {
    setenv("TMPDIR", kept.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_TRUE(unranked.empty());
  EXPECT_TRUE(fs::is_empty(temporary));
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace talvik::host
