// CsvGrouper: a batch the grouper could not get through (its worker died on
// it) is written as error rows that keep what could be read of each row: its
// keys, its number in its spell and its line; and rows that could not be read
// count to the same spells wherever the batches end.
#include "host/batch/csv_grouper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/batch/batch_splitter.h"
#include "host/csv/csv_codec.h"
#include "host/io/byte_source.h"
#include "host/io/line_reader.h"
#include "host/tables/table_set.h"

namespace talvik::host {
namespace {

TEST(CsvGrouperTest, RowsOfABatchThatFailedKeepTheirKeysNumbersAndLines) {
  TableSet tables(TALVIK_DEMO_TABLES);
  ASSERT_TRUE(tables.prepare());
  ModeCatalog catalog;
  ASSERT_TRUE(catalog.parse(tables.schema()));
  CsvInputLayout input;
  std::string error;
  std::vector<std::string> notes;
  ASSERT_TRUE(input.build("SpellId,Group,Age",
                          {.catalog = &catalog, .mode = "EM", .lineColumn = "Line"}, error, notes))
      << error;
  const CsvOutputLayout output(input, catalog, nullptr);
  CsvGrouper grouper(tables.processor(), input, output, catalog, "EM", kMaxLineBytes);
  Batch batch;
  batch.firstLine = 7;
  batch.text = "A,EM,40\n A ,EM,41\n\"B,EM\nB,EM\nB,EM,42\n";
  BatchResult result;
  grouper.fail(batch, "was not grouped: the worker died", result);

  struct Expected {
    std::string spell, episode, group, line;
  };
  const Expected rows[] = {
      {"A", "01", "EM", "7"}, {"A", "02", "EM", "8"},  {"", "", "", "9"},
      {"B", "", "EM", "10"},  {"B", "01", "EM", "11"},
  };
  std::vector<std::string> header;
  std::string headerText = output.headerRow(',');
  headerText.pop_back();
  ASSERT_TRUE(SplitCsvRow(headerText, ',', header, error));
  auto column = [&](const std::string& name) {
    return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  std::string_view lines = result.output;
  for (const Expected& row : rows) {
    SCOPED_TRACE(row.line);
    ASSERT_FALSE(lines.empty());
    const size_t end = lines.find('\n');
    std::vector<std::string> cells;
    ASSERT_TRUE(SplitCsvRow(lines.substr(0, end), ',', cells, error));
    lines.remove_prefix(end + 1);
    ASSERT_EQ(cells.size(), header.size());
    EXPECT_EQ(cells[column("SpellId")], row.spell);
    EXPECT_EQ(cells[column("EpisodeId")], row.episode);
    EXPECT_EQ(cells[column("Group")], row.group);
    EXPECT_EQ(cells[column("Line")], row.line);
    EXPECT_EQ(cells[column("Success")], "false");
  }
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(result.stats.errorRecords, 5u);
}

// A row whose spell key can be read but not the rest (too few cells) is lost
// to its spell, which is then not grouped: before the spell's first readable
// row (B), between its rows (C, with D's row inside), or after the last (E).
// Cut into batches of any size, the rows give what one batch gives.
TEST(CsvGrouperTest, AnUnreadableRowCountsToItsSpellWhereverTheBatchesEnd) {
  TableSet tables(TALVIK_DEMO_TABLES);
  ASSERT_TRUE(tables.prepare());
  ModeCatalog catalog;
  ASSERT_TRUE(catalog.parse(tables.schema()));
  CsvInputLayout input;
  std::string error;
  std::vector<std::string> notes;
  ASSERT_TRUE(input.build("SpellId,Group,Age", {.catalog = &catalog, .mode = "EM"}, error, notes))
      << error;
  const CsvOutputLayout output(input, catalog, nullptr);
  const std::string rows =
      "A,EM,40\nA,EM,41\nB,EM\n\"x\nB,EM,42\nC,EM,43\nD,EM\nC,EM,44\nE,EM,45\nE,EM\n"
      "F,EM,46\n";
  auto groupInBatchesOf = [&](size_t target, std::string& warnings) {
    MemorySource source(rows);
    LineReader lines(source, kMaxLineBytes, 2);
    BatchSplitter splitter(lines, &input, target);
    std::string written;
    Batch batch;
    while (splitter.next(batch)) {
      // A grouper of its own for each batch, as a worker of its own may take it.
      CsvGrouper grouper(tables.processor(), input, output, catalog, "EM", kMaxLineBytes);
      BatchResult result;
      grouper.group(batch, result);
      written += result.output;
      warnings += result.warnings;
    }
    return written;
  };
  std::string wholeWarnings;
  const std::string whole = groupInBatchesOf(rows.size() + 1, wholeWarnings);
  for (const char* lost : {"spell B is not grouped: its line 4 could not be read",
                           "spell E is not grouped: its line 11 could not be read"}) {
    EXPECT_NE(wholeWarnings.find(lost), std::string::npos) << wholeWarnings;
  }
  EXPECT_EQ(wholeWarnings.find("spell C is not grouped"), std::string::npos) << wholeWarnings;
  for (size_t target = 1; target <= rows.size(); ++target) {
    std::string warnings;
    EXPECT_EQ(groupInBatchesOf(target, warnings), whole) << "target " << target;
    EXPECT_EQ(warnings, wholeWarnings) << "target " << target;
  }
}

}  // namespace
}  // namespace talvik::host
