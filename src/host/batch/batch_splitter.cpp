/*
 * Cuts a stream of lines into batches. next() first appends the lines held back by the previous
 * call, then reads on until the text has reached its target and mayBegin() lets the new line start
 * a batch. That line, preceded by unreadable lines that name its spell, is then held for the
 * following call. lineStarts_ records where each line of the current batch begins, which is how
 * the helpers find lines again from the end.
 */
#include "host/batch/batch_splitter.h"

#include <algorithm>

#include "host/io/byte_source.h"

namespace talvik::host {

// A layout without a spell key column is treated as no layout, so the rest of the class tests
// layout_ alone.
BatchSplitter::BatchSplitter(LineReader& lines, const CsvInputLayout* layout, size_t targetBytes,
                             SpellOrder spellOrder)
    : lines_(lines),
      layout_(layout && layout->spellKeyColumn() >= 0 ? layout : nullptr),
      targetBytes_(targetBytes),
      checksSpellOrder_(spellOrder == SpellOrder::kChecked) {}

void BatchSplitter::append(Batch& batch, std::string_view text, uint64_t number, bool oversized) {
  if (lineStarts_.empty()) batch.firstLine = number;
  // Each line gets an entry here, oversized and blank ones too, so entry i is line firstLine + i
  // of the input.
  lineStarts_.push_back(batch.text.size());
  if (oversized) {
    batch.oversizedLines.push_back(number);
  } else {
    batch.text.append(text);
    if (layout_ && checksSpellOrder_) noteSpell(batch, text, number);
  }
  batch.text += '\n';
}

void BatchSplitter::noteSpell(Batch& batch, std::string_view text, uint64_t number) {
  // Unreadable lines take no part in spells, as in the grouper.
  if (IsBlankLine(text) || !layout_->readSpellKey(text, rowKey_, cells_, problem_)) return;
  const std::string& key = rowKey_;
  if (spellKeyKnown_ && key == spellKey_) return;
  spellKeyKnown_ = true;
  spellKey_ = key;
  const uint64_t earlier = recentSpells_.begin(key, number);
  if (earlier == 0) return;
  batch.warnings += "line " + std::to_string(number) + " begins a spell with the key \"" + key +
                    "\", as line " + std::to_string(earlier) +
                    " did before other spells' rows: they are grouped as two spells with one Id "
                    "(sort the extract by spell key)\n";
}

bool BatchSplitter::next(Batch& batch) {
  batch.text.clear();
  batch.oversizedLines.clear();
  // Warnings about a forced cut were written while the previous batch was being closed, but
  // concern the line that opens this one.
  batch.warnings.swap(nextWarnings_);
  nextWarnings_.clear();
  lineStarts_.clear();
  keyKnown_ = false;
  extension_ = 0;
  // Held lines pass through append() like new ones, so a row that starts a spell is noted with the
  // batch that contains it.
  for (const HeldLine& held : held_) append(batch, held.text, held.number, held.oversized);
  held_.clear();
  Line line;
  while (lines_.next(line)) {
    if (batch.text.size() >= targetBytes_ && mayBegin(batch, line)) {
      // A readable row with another key than the last begins a spell; a
      // spell cut for its size keeps its rows before the cut.
      bool beginsSpell = false;
      if (layout_ && !line.oversized && !IsBlankLine(line.text)) {
        // Before the new line is split: lastKey splits rows into the same cells.
        const bool hasKey = lastKey(batch);
        beginsSpell = layout_->splitRow(line.text, cells_, problem_) &&
                      (!hasKey || cells_[layout_->spellKeyColumn()] != key_);
      }
      const size_t first =
          beginsSpell ? firstOfSpell(batch, cells_[layout_->spellKeyColumn()]) : lineStarts_.size();
      // A batch of nothing but the new spell's lost rows takes the spell too.
      if (first > 0) {
        holdFrom(batch, first);
        held_.push_back({std::string(line.text), line.number, line.oversized});
        return true;
      }
    }
    append(batch, line.text, line.number, line.oversized);
  }
  return !lineStarts_.empty();
}

size_t BatchSplitter::firstOfSpell(const Batch& batch, const std::string& key) {
  // `key` may refer to an element of cells_, which the splitting in the loop overwrites.
  const std::string wanted = key;  // cells_ is split again below
  const size_t keyColumn = static_cast<size_t>(layout_->spellKeyColumn());
  size_t after = lineStarts_.size();  // the first of the unreadable lines at the end
  std::vector<bool> named;            // of those from `after`: whether the key names the spell
  for (size_t i = lineStarts_.size(); i-- > 0;) {
    const uint64_t number = batch.firstLine + i;
    const bool oversized = std::find(batch.oversizedLines.begin(), batch.oversizedLines.end(),
                                     number) != batch.oversizedLines.end();
    // Each stored line ends in a newline, which is left out: with starts 0 and 4 and 9 bytes of
    // text, the lines end at 3 and 8.
    const size_t end = (i + 1 < lineStarts_.size() ? lineStarts_[i + 1] : batch.text.size()) - 1;
    const std::string_view text(batch.text.data() + lineStarts_[i], end - lineStarts_[i]);
    bool names = false;
    if (!oversized && !IsBlankLine(text)) {
      if (layout_->splitRow(text, cells_, problem_)) break;  // a readable row
      // A row that failed to split may have left fewer cells than the key column needs.
      names = cells_.size() > keyColumn && cells_[keyColumn] == wanted;
    }
    after = i;
    // Going backwards, inserting at the front keeps named[0] matched to line `after`. Blank and
    // oversized lines name no spell but do not stop the walk either.
    named.insert(named.begin(), names);
  }
  for (size_t i = 0; i < named.size(); ++i) {
    if (named[i]) return after + i;
  }
  return lineStarts_.size();
}

void BatchSplitter::holdFrom(Batch& batch, size_t first) {
  for (size_t i = first; i < lineStarts_.size(); ++i) {
    const uint64_t number = batch.firstLine + i;
    const auto oversized =
        std::find(batch.oversizedLines.begin(), batch.oversizedLines.end(), number);
    HeldLine held{"", number, oversized != batch.oversizedLines.end()};
    if (held.oversized) {
      batch.oversizedLines.erase(oversized);
    } else {
      const size_t end = (i + 1 < lineStarts_.size() ? lineStarts_[i + 1] : batch.text.size()) - 1;
      held.text.assign(batch.text, lineStarts_[i], end - lineStarts_[i]);
    }
    // Held in input order, before the new line that next() adds last.
    held_.push_back(std::move(held));
  }
  // The text is cut only now, as the loop above copies the held lines out of it.
  if (first < lineStarts_.size()) batch.text.resize(lineStarts_[first]);
  lineStarts_.resize(first);
}

bool BatchSplitter::lastKey(const Batch& batch) {
  if (keyKnown_) return hasKey_;
  keyKnown_ = true;
  hasKey_ = false;
  // Searches from the end, passing over blank and unreadable lines, and stops at the first row
  // that splits.
  for (size_t i = lineStarts_.size(); i-- > 0;) {
    const size_t end = (i + 1 < lineStarts_.size() ? lineStarts_[i + 1] : batch.text.size()) - 1;
    std::string_view text(batch.text.data() + lineStarts_[i], end - lineStarts_[i]);
    if (IsBlankLine(text) || !layout_->splitRow(text, cells_, problem_)) continue;
    key_ = cells_[layout_->spellKeyColumn()];
    hasKey_ = true;
    break;
  }
  return hasKey_;
}

bool BatchSplitter::mayBegin(const Batch& batch, const Line& line) {
  if (!layout_) return true;
  const bool full = batch.text.size() >= kMaxBatchBytes;
  if (line.oversized || IsBlankLine(line.text)) return full;
  // Before the new line is split: lastKey splits rows into the same cells.
  const bool hasKey = lastKey(batch);
  // Unreadable lines take no part in spells; they stay with the rows before.
  if (!layout_->splitRow(line.text, cells_, problem_)) return full;
  if (!hasKey || cells_[layout_->spellKeyColumn()] != key_) return true;
  // Counts only rows met after the target was reached: 9,999 of them may still join the batch, and
  // the 10,000th is cut off with a warning. A batch that has reached kMaxBatchBytes is cut at
  // once.
  if (++extension_ < kMaxSpellRows && !full) return false;
  nextWarnings_ += "line " + std::to_string(line.number) + " continues a spell of more than " +
                   (full ? std::to_string(kMaxBatchBytes >> 20) + " MiB"
                         : std::to_string(kMaxSpellRows) + " rows") +
                   "; it is grouped as a new spell from here\n";
  return true;
}

std::vector<Batch> SplitIntoSpells(const Batch& batch, const CsvInputLayout* layout) {
  MemorySource source(batch.text);
  LineReader lines(source, kMaxLineBytes, batch.firstLine);
  // The batch's spells were checked when it was cut.
  BatchSplitter splitter(lines, layout, 1, BatchSplitter::SpellOrder::kUnchecked);
  std::vector<Batch> pieces;
  Batch piece;
  while (splitter.next(piece)) {
    uint64_t lineCount = 0;
    for (char c : piece.text) lineCount += c == '\n';
    for (uint64_t line : batch.oversizedLines) {
      if (line >= piece.firstLine && line < piece.firstLine + lineCount) {
        piece.oversizedLines.push_back(line);
      }
    }
    pieces.push_back(piece);
  }
  // The warnings go to one piece only, so that they are not repeated for each.
  if (!pieces.empty()) pieces.front().warnings = batch.warnings;
  return pieces;
}

}  // namespace talvik::host
