// Coverage of table rows: the rows an explanation names are counted, each
// with the first spell it fired for, and the counts of several batches sum;
// every row an explanation can name is among the rows of the tables, under
// the same name.
#include "host/report/fired_rows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "host/report/coverage_table.h"
#include "host/report/table_rows.h"
#include "host/tables/response_buffer.h"
#include "host/tables/table_set.h"

namespace talvik::host {
namespace {

// Counts table rows by the names that explanations give them, first from short handwritten
// responses and then from the responses to the example requests. The row name is the only link
// between a firing and the tables, so the second test loads the same tables as ReferenceData,
// lists their rows and looks up each fired name among them. Encoded counts can be joined end to
// end and decoded as one sum.
TEST(FiredRowsTest, CountsTheRowsOfAnExplanationAndSumsBatches) {
  const std::string response =
      "{\"Success\":true,\"Id\":\"S1\",\"Explain\":{\"Steps\":[{\"Step\":\"a\",\"Row\":\"Core1 ICD "
      "K358 #3\"},{\"Step\":\"b\",\"Row\":\"PBC1 ICD K358 #1\"}]},\"Episodes\":[{\"Explain\":"
      "{\"Steps\":[{\"Step\":\"a\",\"Row\":\"Core1 ICD K358 #3\"},{\"Step\":\"c\",\"Outcome\":"
      "\"no row fired\"}]}}]}";
  FiredRows first;
  ASSERT_TRUE(first.countResponse(response));
  // Two firings: one in the spell's own steps and one in those of its episode. Step "c" has an
  // Outcome but no Row, so only two names are kept.
  EXPECT_EQ(first.rows().at("Core1 ICD K358 #3").count, 2u);
  EXPECT_EQ(first.rows().at("PBC1 ICD K358 #1").firstSpell, "S1");
  EXPECT_EQ(first.rows().size(), 2u);
  EXPECT_FALSE(first.countResponse("not json"));
  FiredRows second;
  ASSERT_TRUE(second.countResponse(
      "{\"Id\":\"S2\",\"Explain\":{\"Steps\":[{\"Row\":\"Combination H011 #1\"}]}}"));
  FiredRows sum;
  // The text of `first` is included twice, so Core1 ICD K358 #3 comes to 2 + 2 = 4, while the
  // single row of `second` still names S2.
  ASSERT_TRUE(sum.decode(first.encode() + second.encode() + first.encode()));
  EXPECT_EQ(sum.rows().at("Core1 ICD K358 #3").count, 4u);
  EXPECT_EQ(sum.rows().at("Core1 ICD K358 #3").firstSpell, "S1");
  EXPECT_EQ(sum.rows().at("Combination H011 #1").firstSpell, "S2");
  EXPECT_FALSE(sum.decode("Core1 ICD K358 #3\tmany\tS1\n"));
}

TEST(FiredRowsTest, EveryRowTheExamplesFireIsARowOfTheTables) {
  TableSet set(TALVIK_DEMO_TABLES);
  ASSERT_TRUE(set.prepare());
  ReferenceData data;
  ASSERT_TRUE(data.load(TALVIK_DEMO_TABLES));
  const TableNames names(data);
  const std::vector<TableRow> rows = ListTableRows(data, names);
  std::set<std::string> listed;
  for (const TableRow& row : rows) {
    // Firings are counted by name, so two rows sharing one would have their counts merged.
    EXPECT_TRUE(listed.insert(row.name).second) << "named twice: " << row.name;
    EXPECT_EQ(row.name, row.combination
                            ? "Combination " + row.value + " #" + std::to_string(row.number)
                            : row.hierarchy + " " + row.item + " " + row.value + " #" +
                                  std::to_string(row.number));
  }
  FiredRows fired;
  // The second argument asks for explanations, which are where countResponse finds the row names.
  ResponseBuffer buffer(set.processor(), true);
  for (const auto& entry : std::filesystem::directory_iterator(TALVIK_SOURCE_DIR "examples")) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".jsonl") || name.ends_with(".expected.jsonl") ||
        name.ends_with(".explain.jsonl")) {
      continue;
    }
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      fired.countResponse(buffer.process(line.c_str()));
    }
  }
  // Stops the test if few rows fired, since the loop below would pass on an empty map.
  ASSERT_GT(fired.rows().size(), 100u);
  for (const auto& [row, count] : fired.rows()) EXPECT_TRUE(listed.contains(row)) << row;
  uint64_t firedParts = 0;
  for (const CoveragePart& part : CoverageParts(rows, fired, {})) firedParts += part.fired;
  // `fired` counts distinct rows, not firings: a row that fired twice adds one. A row missing from
  // the parts, or placed in two of them, would upset the sum.
  EXPECT_EQ(firedParts, fired.rows().size());
}

}  // namespace
}  // namespace talvik::host
