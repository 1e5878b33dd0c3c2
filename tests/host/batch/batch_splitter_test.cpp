// BatchSplitter: whatever the target size, a batch ends only between spells.
#include "host/batch/batch_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/csv/csv_input_layout.h"
#include "host/io/byte_source.h"
#include "host/io/line_reader.h"

namespace talvik::host {
namespace {

TEST(BatchSplitterTest, NoTargetSizeCutsASpell) {
  // Spells of one, two and three rows, an unreadable row inside one, and a
  // key that comes back later (a spell of its own).
  const std::string rows = "A,1\nB,1\nB,2\nC,1\n\"broken,1\nC,2\nC,3\nD,1\nA,2\nE,1\nE,2\n";
  CsvInputLayout layout;
  std::string error;
  std::vector<std::string> notes;
  ASSERT_TRUE(layout.build("SpellId,EpisodeId", CsvInputOptions(), error, notes)) << error;
  for (size_t target = 1; target <= rows.size() + 1; ++target) {
    MemorySource source(rows);
    LineReader lines(source, kMaxLineBytes, 2);
    BatchSplitter splitter(lines, &layout, target);
    std::string joined;
    Batch batch;
    while (splitter.next(batch)) {
      if (!joined.empty() && batch.text[0] != '"') {
        const char previous = joined[joined.rfind('\n', joined.size() - 2) + 1];
        EXPECT_NE(previous, batch.text[0]) << "target " << target << " cut a spell before "
                                           << batch.text.substr(0, batch.text.find('\n'));
      }
      joined += batch.text;
    }
    EXPECT_EQ(joined, rows) << "target " << target;
  }
}

// A key that begins a spell again after other spells' rows is warned of once,
// naming both lines, wherever the batches end; an unreadable row inside a
// spell does not end it. Cut again spell by spell, a batch warns no more.
TEST(BatchSplitterTest, AKeySeenAgainAfterOtherSpellsIsWarnedOfWithBothLines) {
  const std::string rows = "A,1\nB,1\n\"broken,1\nB,2\nA,2\nC,1\nB,3\nC,2\n";  // lines 2 to 9
  const std::string expected =
      "line 6 begins a spell with the key \"A\", as line 2 did before other spells' rows: they "
      "are grouped as two spells with one Id (sort the extract by spell key)\n"
      "line 8 begins a spell with the key \"B\", as line 3 did before other spells' rows: they "
      "are grouped as two spells with one Id (sort the extract by spell key)\n"
      "line 9 begins a spell with the key \"C\", as line 7 did before other spells' rows: they "
      "are grouped as two spells with one Id (sort the extract by spell key)\n";
  CsvInputLayout layout;
  std::string error;
  std::vector<std::string> notes;
  ASSERT_TRUE(layout.build("SpellId,EpisodeId", CsvInputOptions(), error, notes)) << error;
  for (size_t target : {size_t{1}, size_t{9}, rows.size()}) {
    MemorySource source(rows);
    LineReader lines(source, kMaxLineBytes, 2);
    BatchSplitter splitter(lines, &layout, target);
    std::string warnings;
    Batch batch;
    while (splitter.next(batch)) {
      warnings += batch.warnings;
      std::string again;
      for (const Batch& piece : SplitIntoSpells(batch, &layout)) again += piece.warnings;
      EXPECT_EQ(again, batch.warnings) << "target " << target;
    }
    EXPECT_EQ(warnings, expected) << "target " << target;
  }
}

}  // namespace
}  // namespace talvik::host
