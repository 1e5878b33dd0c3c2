// BatchSplitter: cuts the input into batches of about the target size, at
// line ends, and never inside a spell: when the input has a spell key, a
// batch ends only before a readable row whose key differs from the last one.
// A spell beyond kMaxSpellRows rows or kMaxBatchBytes is cut all the same,
// with a warning, so that memory stays bounded. A row that begins a spell
// with the key of an earlier one, after other spells' rows, is warned of: the
// two are grouped apart, as two spells with one Id (RecentSpellKeys bounds how
// far back that is seen). Unreadable rows just before a spell, from the
// first whose key cell names it, go to the batch of that spell, as the
// grouper counts them to it: a row a spell lost is seen with the spell
// wherever the batches end.
#ifndef TALVIK_HOST_BATCH_BATCH_SPLITTER_H_
#define TALVIK_HOST_BATCH_BATCH_SPLITTER_H_

#include <string>
#include <vector>

#include "host/batch/batch.h"
#include "host/batch/recent_spell_keys.h"
#include "host/csv/csv_input_layout.h"
#include "host/io/line_reader.h"

namespace talvik::host {

class BatchSplitter {
 public:
  // Whether a spell key seen again after other spells' rows is warned of.
  enum class SpellOrder { kChecked, kUnchecked };

  // `layout` null: any line end may end a batch (JSON lines).
  BatchSplitter(LineReader& lines, const CsvInputLayout* layout, size_t targetBytes,
                SpellOrder spellOrder = SpellOrder::kChecked);

  // The next batch (its sequence is left to the caller); false at the end.
  bool next(Batch& batch);

 private:
  // A line read that goes to the next batch.
  struct HeldLine {
    std::string text;
    uint64_t number = 0;
    bool oversized = false;
  };

  void append(Batch& batch, std::string_view text, uint64_t number, bool oversized);
  // Moves the lines of `batch` from the `first` on to the held lines.
  void holdFrom(Batch& batch, size_t first);
  // The first of the unreadable lines at the end of `batch` that belong to
  // the spell with `key`: from the first whose key cell holds `key`. The
  // number of lines when there is none.
  size_t firstOfSpell(const Batch& batch, const std::string& key);
  // Notes the spell the row `text` belongs to, warning in `batch` when it
  // begins one with a key seen before other spells' rows.
  void noteSpell(Batch& batch, std::string_view text, uint64_t number);
  // Whether `line` may begin the next batch of one that reached its target.
  bool mayBegin(const Batch& batch, const Line& line);
  // The key of the last readable row of `batch`; false when it has none.
  bool lastKey(const Batch& batch);

  LineReader& lines_;
  const CsvInputLayout* layout_;
  const size_t targetBytes_;
  const bool checksSpellOrder_;

  std::vector<HeldLine> held_;  // lines read that begin the next batch
  std::string nextWarnings_;

  std::vector<size_t> lineStarts_;
  bool keyKnown_ = false;
  bool hasKey_ = false;
  std::string key_;
  size_t extension_ = 0;  // rows of the last spell taken beyond the target
  std::vector<std::string> cells_;
  std::string rowKey_;
  std::string problem_;

  // The key of the last readable row appended, and the spells begun lately.
  bool spellKeyKnown_ = false;
  std::string spellKey_;
  RecentSpellKeys recentSpells_;
};

// The lines of `batch` cut at every spell (at every line, `layout` null), for
// grouping them one by one when a worker died on the batch.
std::vector<Batch> SplitIntoSpells(const Batch& batch, const CsvInputLayout* layout);

}  // namespace talvik::host

#endif  // TALVIK_HOST_BATCH_BATCH_SPLITTER_H_
