// FrameGrouper: batches of cells grouped on several threads come back in
// input order, exactly as one CsvGrouper writes their CSV lines; a frame
// abandoned half way ends its threads and the next frame groups in full; a
// frame gets no more threads, each with a table set, than the cores allow and
// its batches need. InputRows writes its cells as the CSV lines they came from
// (quoted where they must be); OutputCodes gives every row's cell back. Given
// a tariff set, the threads price as one CsvGrouper prices.
#include "frame_grouper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/batch/csv_grouper.h"
#include "host/batch/record_pricing.h"
#include "host/csv/csv_codec.h"
#include "host/pricing/tariff_set.h"
#include "host/tables/table_set.h"

namespace talvik::python {
namespace {

constexpr char kHeader[] = "SpellId,EpisodeId,Age,Invest,Treat";

// Emergency spells of one to three rows, some with errors.
std::vector<std::string> Spells(size_t count) {
  // Spell n has n % 3 + 1 rows and the age 20 + n % 70; when 7 divides n, Invest is 99 instead of
  // 13;03. Spell 4 is therefore two rows: S4,01,24,13;03,11;01 and the same with 02.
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

// The cells of CSV lines as input rows of the frame, from `firstLine` on.
InputRows Rows(FrameGrouper& frames, uint64_t firstLine, const std::string& lines) {
  InputRows rows = frames.emptyRows(firstLine);
  std::string_view rest = lines;
  std::vector<std::string> cells;
  std::string problem;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    EXPECT_TRUE(host::SplitCsvRow(rest.substr(0, end), ',', cells, problem)) << problem;
    for (const std::string& cell : cells) rows.add(cell);
    rest.remove_prefix(end + 1);
  }
  return rows;
}

// The codes as the CSV lines they were split from; equal cells of a column
// must share a code, and only they.
std::string Lines(const OutputCodes& codes) {
  std::string lines;
  for (size_t r = 0; r < codes.rows(); ++r) {
    for (size_t c = 0; c < codes.columns(); ++c) {
      if (c > 0) lines += ',';
      host::AppendCsvCell(lines, codes.cell(r, c), ',');
      if (r > 0) {
        EXPECT_EQ(codes.codes(c)[r] == codes.codes(c)[r - 1],
                  codes.cell(r, c) == codes.cell(r - 1, c))
            << "row " << r << " column " << c;
      }
    }
    lines += '\n';
  }
  return lines;
}

// What one CsvGrouper writes for all the lines at once; priced with
// `pricing`, when given, on the dates in the column `dateColumn`.
std::string GroupedAlone(host::TableSet& tables, const std::string& lines,
                         const std::string& header = kHeader,
                         host::RecordPricing* pricing = nullptr, int dateColumn = -1) {
  FrameGrouper frames(tables);
  host::CsvInputOptions options;
  options.spellKeyRequired = true;
  options.carry = host::CsvInputOptions::Carry::kNone;  // as a frame's
  host::CsvInputLayout input;
  std::string error;
  std::vector<std::string> notes;
  EXPECT_TRUE(input.build(header, options, error, notes)) << error;
  host::CsvOutputLayout output(input, frames.catalog(), frames.catalog().find("EM"));
  if (pricing) output.addPriceColumns();
  host::CsvGrouper grouper(tables.processor(), input, output, frames.catalog(), "EM",
                           host::kMaxLineBytes);
  grouper.priceWith(pricing, dateColumn);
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
    OutputCodes piece;
    std::string batch;
    uint64_t first = 2;
    uint64_t line = 2;
    for (size_t n = 0; n < spells.size(); ++n) {
      batch += spells[n];
      line += n % 3 + 1;
      if (n % 25 == 24) {
        frames.submit(Rows(frames, first, batch));
        batch.clear();
        first = line;
        while (frames.next(piece, false)) grouped += Lines(piece);
      }
    }
    frames.submit(Rows(frames, first, batch));
    frames.close();
    while (frames.next(piece, true)) grouped += Lines(piece);
    std::string warnings;
    ASSERT_TRUE(frames.finish(warnings, error)) << error;
    EXPECT_EQ(grouped, expected) << "jobs " << jobs;
  }
}

// Each thread prices the spells it groups, on the dates of a column that is
// no data item, to the cells one priced CsvGrouper writes.
TEST(FrameGrouperTest, PricesOnItsThreadsAsOneCsvGrouper) {
  host::TableSet tables(TALVIK_DEMO_TABLES);
  ASSERT_TRUE(tables.prepare());
  std::vector<host::TariffFault> faults;
  const std::unique_ptr<host::TariffSet> tariffs =
      host::TariffSet::load(TALVIK_DEMO_TARIFFS, faults);
  ASSERT_TRUE(tariffs) << faults.front().text();
  const std::string header = std::string(kHeader) + ",Seen";
  std::vector<std::string> spells = Spells(300);
  for (size_t n = 0; n < spells.size(); ++n) {
    std::string& spell = spells[n];
    const std::string seen = n % 5 == 0 ? ",2023-01-01" : ",2021-04-01";
    for (size_t at = spell.find('\n'); at != std::string::npos; at = spell.find('\n', at + 12)) {
      spell.insert(at, seen);
    }
  }
  std::string all;
  for (const std::string& spell : spells) all += spell;
  host::PricingOptions options;
  options.dateItem = "Seen";
  options.explained = false;
  host::RecordPricing pricing({tariffs.get()}, options);
  const std::string expected = GroupedAlone(tables, all, header, &pricing, 5);
  ASSERT_NE(expected.find(",435.00,emergency,"), std::string::npos);
  ASSERT_NE(expected.find(",,emergency,no-row-on-date"), std::string::npos);

  FrameGrouper frames(tables, tariffs.get(), "Seen");
  std::vector<std::string> columns;
  std::vector<bool> known;
  std::string error;
  ASSERT_TRUE(frames.start(header, {"EM", "SpellId", "EpisodeId", 3}, columns, known, error))
      << error;
  ASSERT_GE(columns.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(columns.end() - 3, columns.end()),
            (std::vector<std::string>{"Price.Total", "Price.Setting", "Price.Flags"}));
  std::string grouped;
  OutputCodes piece;
  uint64_t line = 2;
  for (size_t n = 0; n < spells.size(); n += 25) {
    std::string batch;
    for (size_t s = n; s < n + 25; ++s) batch += spells[s];
    const uint64_t first = line;
    line += static_cast<uint64_t>(std::count(batch.begin(), batch.end(), '\n'));
    frames.submit(Rows(frames, first, batch));
    while (frames.next(piece, false)) grouped += Lines(piece);
  }
  frames.close();
  while (frames.next(piece, true)) grouped += Lines(piece);
  std::string warnings;
  ASSERT_TRUE(frames.finish(warnings, error)) << error;
  EXPECT_EQ(grouped, expected);

  // Without the column the dates are in, the frame is refused.
  EXPECT_FALSE(frames.start(kHeader, {"EM", "SpellId", "EpisodeId", 1}, columns, known, error));
  EXPECT_NE(error.find("date_column Seen is no column"), std::string::npos) << error;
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
  for (const std::string& spell : spells) frames.submit(Rows(frames, 2, spell));
  frames.stop();  // never closed: the threads end all the same

  ASSERT_TRUE(frames.start(kHeader, {"EM", "SpellId", "EpisodeId", 3}, columns, known, error));
  frames.submit(Rows(frames, 2, spells[4]));
  frames.close();
  OutputCodes piece;
  ASSERT_TRUE(frames.next(piece, true));
  EXPECT_EQ(piece.rows(), 2u);
  EXPECT_EQ(piece.cell(0, 0), "S4");
  EXPECT_FALSE(frames.next(piece, true));
  std::string warnings;
  EXPECT_TRUE(frames.finish(warnings, error)) << error;
}

// The threads reuse the memory of batches done with, from frame to frame:
// a frame of more columns after one of fewer, and one of fewer after it,
// group in full. (The column no item takes is not in the output.)
TEST(FrameGrouperTest, FramesOfOtherColumnsGroupInFullOneAfterAnother) {
  host::TableSet tables(TALVIK_DEMO_TABLES);
  ASSERT_TRUE(tables.prepare());
  const std::vector<std::string> spells = Spells(60);
  std::string all;
  for (const std::string& spell : spells) all += spell;
  const std::string expected = GroupedAlone(tables, all);
  FrameGrouper frames(tables);
  for (bool ward : {false, true, false}) {
    std::vector<std::string> columns;
    std::vector<bool> known;
    std::string error;
    const std::string header = std::string(kHeader) + (ward ? ",Ward" : "");
    ASSERT_TRUE(frames.start(header, {"EM", "SpellId", "EpisodeId", 2}, columns, known, error))
        << error;
    std::string grouped;
    OutputCodes piece;
    uint64_t line = 2;
    for (size_t n = 0; n < spells.size(); n += 10) {
      std::string batch;
      for (size_t s = n; s < n + 10; ++s) batch += spells[s];
      if (ward) {
        for (size_t at = batch.find('\n'); at != std::string::npos; at = batch.find('\n', at + 4)) {
          batch.insert(at, ",W1");
        }
      }
      const uint64_t first = line;
      line += static_cast<uint64_t>(std::count(batch.begin(), batch.end(), '\n'));
      frames.submit(Rows(frames, first, batch));
      ASSERT_TRUE(frames.next(piece, true));
      grouped += Lines(piece);
      frames.reuse(std::move(piece));
    }
    frames.close();
    EXPECT_FALSE(frames.next(piece, true));
    std::string warnings;
    ASSERT_TRUE(frames.finish(warnings, error)) << error;
    EXPECT_EQ(grouped, expected) << "with Ward " << ward;
  }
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
    for (size_t b = 0; b < batches; ++b) frames.submit(Rows(frames, 2, spells[b]));
    frames.close();
    OutputCodes piece;
    size_t delivered = 0;
    while (frames.next(piece, true)) ++delivered;
    std::string warnings;
    ASSERT_TRUE(frames.finish(warnings, error)) << error;
    EXPECT_EQ(delivered, batches);
    EXPECT_EQ(frames.tableSets(), batches);
  }
}

// A cell with the separator, a quote or a line break is quoted, and the only
// cell of a line always is, so that an empty one is still a record.
TEST(InputRowsTest, WritesItsCellsAsCsvLines) {
  InputRows rows(2, 3);
  for (const char* cell : {"S1", "a,b", "say \"x\"", "S2", "", "two\nlines"}) rows.add(cell);
  std::string lines;
  rows.writeLines(',', lines);
  EXPECT_EQ(lines, "S1,\"a,b\",\"say \"\"x\"\"\"\nS2,,\"two\nlines\"\n");
  InputRows only(2, 1);
  only.add("");
  only.add("a\"b");
  lines.clear();
  only.writeLines(',', lines);
  EXPECT_EQ(lines, "\"\"\n\"a\"\"b\"\n");
  EXPECT_EQ(only.rows(), 2u);
}

}  // namespace
}  // namespace talvik::python
