// FrameGrouper: batches grouped on several threads come back in input order,
// exactly as one CsvGrouper writes them; a frame abandoned half way ends its
// threads and the next frame groups in full; a frame gets no more threads,
// each with a table set, than the cores allow and its batches need.
#include "frame_grouper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/batch/csv_grouper.h"
#include "host/csv/csv_codec.h"
#include "host/tables/table_set.h"

namespace talvik::python {
namespace {

constexpr char kHeader[] = "SpellId,EpisodeId,Age,Invest,Treat";

// Emergency spells of one to three rows, some with errors.
std::vector<std::string> Spells(size_t count) {
  std::vector<std::string> spells;
  for (size_t n = 0; n < count; ++n) {
    std::string spell;
    for (size_t row = 0; row <= n % 3; ++row) {
      spell += "S" + std::to_string(n) + ",0" + std::to_string(row + 1) + "," +
               std::to_string(20 + n % 70) + (n % 7 == 0 ? ",99," : ",13;03,") + "11;01\n";
    }
    spells.push_back(spell);
  }
  return spells;
}

// The cells as the CSV lines they were split from; each cell marked as a
// repeat must equal the one above it, and only such cells.
std::string Lines(const OutputCells& cells, size_t columns) {
  std::string lines;
  for (size_t r = 0, index = 0; r < cells.rows; ++r) {
    for (size_t c = 0; c < columns; ++c, ++index) {
      if (c > 0) lines += ',';
      host::AppendCsvCell(lines, cells.cell(index), ',');
      if (r > 0) {
        EXPECT_EQ(cells.repeats[index], cells.cell(index) == cells.cell(index - columns))
            << "row " << r << " column " << c;
      }
    }
    lines += '\n';
  }
  return lines;
}

// What one CsvGrouper writes for all the lines at once.
std::string GroupedAlone(host::TableSet& tables, const std::string& lines) {
  FrameGrouper frames(tables);
  host::CsvInputOptions options;
  options.spellKeyRequired = true;
  host::CsvInputLayout input;
  std::string error;
  std::vector<std::string> notes;
  EXPECT_TRUE(input.build(kHeader, options, error, notes)) << error;
  const host::CsvOutputLayout output(input, frames.catalog(), frames.catalog().find("EM"));
  host::CsvGrouper grouper(tables.processor(), input, output, frames.catalog(), "EM",
                           host::kMaxLineBytes);
  host::Batch batch;
  batch.firstLine = 2;
  batch.text = lines;
  host::BatchResult result;
  grouper.group(batch, result);
  return result.output;
}

TEST(FrameGrouperTest, BatchesOnThreadsComeBackInOrder) {
  host::TableSet tables(TALVIK_DEMO_TABLES);
  ASSERT_TRUE(tables.prepare());
  const std::vector<std::string> spells = Spells(600);
  std::string all;
  for (const std::string& spell : spells) all += spell;
  const std::string expected = GroupedAlone(tables, all);

  FrameGrouper frames(tables);
  for (int jobs : {1, 4}) {
    std::vector<std::string> columns;
    std::vector<bool> known;
    std::string error;
    ASSERT_TRUE(frames.start(kHeader, {"EM", "SpellId", "EpisodeId", jobs}, columns, known, error))
        << error;
    EXPECT_EQ(columns.front(), "SpellId");
    std::string grouped;
    OutputCells piece;
    host::Batch batch;
    batch.firstLine = 2;
    uint64_t line = 2;
    for (size_t n = 0; n < spells.size(); ++n) {
      batch.text += spells[n];
      line += n % 3 + 1;
      if (n % 25 == 24) {
        frames.submit(std::move(batch));
        batch = host::Batch();
        batch.firstLine = line;
        while (frames.next(piece, false)) grouped += Lines(piece, columns.size());
      }
    }
    frames.submit(std::move(batch));
    frames.close();
    while (frames.next(piece, true)) grouped += Lines(piece, columns.size());
    std::string warnings;
    ASSERT_TRUE(frames.finish(warnings, error)) << error;
    EXPECT_EQ(grouped, expected) << "jobs " << jobs;
  }
}

TEST(FrameGrouperTest, AnAbandonedFrameEndsItsThreads) {
  host::TableSet tables(TALVIK_DEMO_TABLES);
  ASSERT_TRUE(tables.prepare());
  const std::vector<std::string> spells = Spells(50);
  FrameGrouper frames(tables);
  std::vector<std::string> columns;
  std::vector<bool> known;
  std::string error;
  ASSERT_TRUE(frames.start(kHeader, {"EM", "SpellId", "EpisodeId", 3}, columns, known, error));
  for (const std::string& spell : spells) {
    host::Batch batch;
    batch.firstLine = 2;
    batch.text = spell;
    frames.submit(std::move(batch));
  }
  frames.stop();  // never closed: the threads end all the same

  ASSERT_TRUE(frames.start(kHeader, {"EM", "SpellId", "EpisodeId", 3}, columns, known, error));
  host::Batch batch;
  batch.firstLine = 2;
  batch.text = spells[4];
  frames.submit(std::move(batch));
  frames.close();
  OutputCells piece;
  ASSERT_TRUE(frames.next(piece, true));
  EXPECT_EQ(piece.rows, 2u);
  EXPECT_EQ(piece.cell(0), "S4");
  EXPECT_FALSE(frames.next(piece, true));
  std::string warnings;
  EXPECT_TRUE(frames.finish(warnings, error)) << error;
}

TEST(FrameGrouperTest, RefusesWhatTheCommandRefuses) {
  host::TableSet tables(TALVIK_DEMO_TABLES);
  ASSERT_TRUE(tables.prepare());
  FrameGrouper frames(tables);
  std::vector<std::string> columns;
  std::vector<bool> known;
  std::string error;
  EXPECT_FALSE(frames.start(kHeader, {"XYZ", "SpellId", "EpisodeId", 1}, columns, known, error));
  EXPECT_NE(error.find("unknown mode \"XYZ\""), std::string::npos) << error;
  EXPECT_FALSE(frames.start(kHeader, {"", "SpellId", "EpisodeId", 1}, columns, known, error));
  EXPECT_NE(error.find("no grouping method"), std::string::npos) << error;
  EXPECT_FALSE(
      frames.start("Age,Invest", {"EM", "SpellId", "EpisodeId", 1}, columns, known, error));
}

TEST(FrameGrouperTest, JobsAreBoundedByTheCoresAndTheBatches) {
  host::TableSet tables(TALVIK_DEMO_TABLES);
  ASSERT_TRUE(tables.prepare());
  const std::vector<std::string> spells = Spells(30);
  FrameGrouper frames(tables);
  std::vector<std::string> columns;
  std::vector<bool> known;
  std::string error;
  const int64_t most = MaxFrameJobs();
  for (int64_t jobs : {int64_t{0}, most + 1, int64_t{1} << 40}) {
    EXPECT_FALSE(
        frames.start(kHeader, {"EM", "SpellId", "EpisodeId", jobs}, columns, known, error));
    EXPECT_NE(error.find("jobs must be 1 to " + std::to_string(most) + " here"), std::string::npos)
        << error;
  }
  // The most jobs there may be: a frame of one batch, then one of three, hold
  // a table set for each thread their batches needed.
  for (size_t batches : {1, 3}) {
    ASSERT_TRUE(frames.start(kHeader, {"EM", "SpellId", "EpisodeId", most}, columns, known, error))
        << error;
    for (size_t b = 0; b < batches; ++b) {
      host::Batch batch;
      batch.firstLine = 2;
      batch.text = spells[b];
      frames.submit(std::move(batch));
    }
    frames.close();
    OutputCells piece;
    size_t delivered = 0;
    while (frames.next(piece, true)) ++delivered;
    std::string warnings;
    ASSERT_TRUE(frames.finish(warnings, error)) << error;
    EXPECT_EQ(delivered, batches);
    EXPECT_EQ(frames.tableSets(), batches);
  }
}

}  // namespace
}  // namespace talvik::python
