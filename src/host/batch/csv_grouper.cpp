/*
 * Collects a batch's lines as pending rows until a row with another spell key arrives, then sends
 * the finished spell as one JSON request and turns the response into CSV rows in input order.
 * group() finds where a spell ends, endSpell() fixes its rows and hands them on, and groupSpell()
 * chooses between grouped rows and error rows. These steps share rows_, with firstReadable_,
 * readableCount_ and spellRows_ describing the spell at its front. processRequest() must come
 * before writeGroupedRows(), which parses the response buffer in place. Grouped rows and error
 * rows must keep the same column order.
 */
#include "host/batch/csv_grouper.h"

#include <rapidjson/writer.h>

#include <algorithm>
#include <cstring>

#include "host/batch/batch_lines.h"
#include "host/batch/stay_asking_response.h"
#include "host/csv/csv_codec.h"
#include "host/csv/csv_episode_writer.h"
#include "host/csv/error_text.h"
#include "host/csv/unpadded_episode_id.h"
#include "host/explain/explain_tree.h"
#include "host/pricing/price_writer.h"
#include "host/pricing/pricing_request.h"

namespace talvik::host {

namespace {

// Room for the parsed response; larger ones take more from the heap.
constexpr size_t kResponsePool = 64 * 1024;

// Passes the length along, so the view needs no terminating null and may point into a larger
// string.
void WriteString(rapidjson::Writer<rapidjson::StringBuffer>& writer, std::string_view text) {
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

std::string LineText(uint64_t line) { return "line " + std::to_string(line); }

// What made a price other than its HRG's base price ("short-stay;excess-days"),
// or, for a record without one, why it has none ("unpriced-hrg").
std::string PriceFlags(const PriceResult& price) {
  // Names stay in the order first met and each is kept once: components base, "short stay",
  // "excess days", "excess days" give "short-stay;excess-days". A price made of the base component
  // alone gives an empty cell.
  std::vector<std::string_view> names;
  auto add = [&](std::string_view name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  if (price.total) {
    for (const PriceComponent& component : price.components) {
      if (component.kind != PriceComponentKind::kBase) add(PriceComponentKindName(component.kind));
    }
  } else {
    for (const PriceProblem& problem : price.problems) add(NoPriceReasonName(problem.reason));
  }
  std::string flags;
  for (std::string_view name : names) {
    if (!flags.empty()) flags += kListSeparator;
    // One word each, as the reasons are written ("short stay": short-stay).
    for (char c : name) flags += c == ' ' ? '-' : c;
  }
  return flags;
}

}  // namespace

// Keeps references to the two layouts and the catalog, so they must outlive the grouper.
// `maxLineBytes` serves the wording of the error for an oversized line; the lines arrive already
// marked as such.
CsvGrouper::CsvGrouper(IProcessor& processor, const CsvInputLayout& input,
                       const CsvOutputLayout& output, const ModeCatalog& catalog,
                       std::string defaultMode, size_t maxLineBytes)
    : input_(input),
      output_(output),
      catalog_(catalog),
      defaultMode_(std::move(defaultMode)),
      maxLineBytes_(maxLineBytes),
      separator_(input.separator()),
      response_(processor, output.explained()) {}

// Reuses a pooled row when there is one, with the memory its strings already hold. `cells` is left
// as it was, so the caller must fill or clear it. Adding a row can reallocate rows_, which makes
// earlier Row references invalid.
CsvGrouper::Row& CsvGrouper::addRow(uint64_t line) {
  if (rowCount_ == rows_.size()) rows_.emplace_back();
  Row& row = rows_[rowCount_++];
  row.line = line;
  row.readable = false;
  row.ordinal = 0;
  row.problem.clear();
  return row;
}

// A spell's end shows only when the next spell's first row has been read, so that row is already
// pending when the rows before it are grouped. With keys A, A, B the third row ends a spell of
// two, moves to the front of the pool and becomes row 1 of the next. Spells do not run on into the
// next batch.
void CsvGrouper::group(Batch& batch, BatchResult& result) {
  const int keyColumn = input_.spellKeyColumn();
  BatchLines lines(batch);
  for (Line line; lines.next(line);) {
    const uint64_t number = line.number;
    if (line.oversized) {
      Row& row = addRow(number);
      // The pooled row may still hold an earlier line's cells, which would otherwise be written as
      // this line's keys.
      row.cells.clear();
      row.problem = "is longer than " + std::to_string(maxLineBytes_) + " bytes";
      continue;
    }
    if (IsBlankLine(line.text)) continue;
    Row& row = addRow(number);
    row.readable = input_.splitRow(line.text, row.cells, row.problem);
    if (!row.readable) continue;
    if (readableCount_ > 0) {
      // Compares with the spell's first readable row, as an unreadable one may lack the key cell.
      // Without a key column this is false for each row, so every readable row is a spell of its
      // own.
      const bool sameSpell =
          keyColumn >= 0 && row.cells[keyColumn] == rows_[firstReadable_].cells[keyColumn];
      if (sameSpell && readableCount_ >= kMaxSpellRows) {
        result.warnings += LineText(number) + " continues a spell of more than " +
                           std::to_string(kMaxSpellRows) +
                           " rows; it is grouped as a new spell from here\n";
        ++result.stats.warnings;
      }
      // The new row begins the next spell: group the rows before it first.
      if (!sameSpell) {
        endSpell(rowsBeforeSpell(), result);
      } else if (readableCount_ >= kMaxSpellRows) {
        // Both sides of this cut have the same key, so there is no boundary to look for: all
        // pending rows except the new one are grouped, unreadable ones among them.
        endSpell(rowCount_ - 1, result);
      }
    }
    // endSpell() may have moved the new row and reset the count, so the row is found again as the
    // last pending one. It need not be at index 0: unreadable rows of the same spell can stand
    // before it.
    if (readableCount_++ == 0) firstReadable_ = rowCount_ - 1;
    rows_[rowCount_ - 1].ordinal = readableCount_;
  }
  // Groups the last spell, which no following row has ended. With nothing pending it writes
  // nothing.
  endSpell(rowCount_, result);
}

// Writes every line that is not blank as an error row giving `reason`, including lines that could
// be read. They are split all the same, so that their keys, method and carried cells still appear.
// Works on a row of its own and leaves the pending pool alone.
void CsvGrouper::fail(const Batch& batch, std::string_view reason, BatchResult& result) {
  const int keyColumn = input_.spellKeyColumn();
  Row row;
  // The last readable row's spell key and number in its spell, to number
  // the rows as group() would.
  std::string key;
  size_t ordinal = 0;
  BatchLines lines(batch);
  for (Line line; lines.next(line);) {
    row.line = line.number;
    row.ordinal = 0;
    if (line.oversized) {
      row.cells.clear();
    } else if (IsBlankLine(line.text)) {
      continue;
    } else if (input_.splitRow(line.text, row.cells, row.problem)) {
      const bool sameSpell = ordinal > 0 && keyColumn >= 0 && row.cells[keyColumn] == key;
      // Keys A, A, B give 1, 2, 1. An unreadable line between two rows of A changes neither `key`
      // nor `ordinal`, so the second A is still number 2.
      ordinal = sameSpell ? ordinal + 1 : 1;
      if (keyColumn >= 0) key = row.cells[keyColumn];
      row.ordinal = ordinal;
    }
    row.readable = false;  // counted as an error record
    writeUnreadableRow(row, {}, reason, result);
  }
}

// The first readable row decides the method, and an empty cell counts as the default both there
// and in the comparison. The view returned points into that row or into defaultMode_, so it holds
// only while the row is unchanged.
std::string_view CsvGrouper::spellMode(BatchResult& result) const {
  const int groupColumn = input_.groupColumn();
  if (groupColumn < 0) return defaultMode_;
  const Row& first = rows_[firstReadable_];
  std::string_view mode = first.cells[groupColumn];
  if (mode.empty()) mode = defaultMode_;
  for (size_t i = firstReadable_ + 1; i < spellRows_; ++i) {
    const Row& row = rows_[i];
    if (!row.readable) continue;
    std::string_view other = row.cells[groupColumn];
    if (other.empty()) other = defaultMode_;
    if (other != mode) {
      result.warnings += LineText(row.line) + " gives the method \"" + std::string(other) +
                         "\" in a spell that " + LineText(first.line) +
                         " began; the spell is grouped as \"" + std::string(mode) + "\"\n";
      ++result.stats.warnings;
      // One warning per spell is enough, however many of its rows differ.
      break;
    }
  }
  return mode;
}

// Swapping rather than erasing keeps the order of the remaining rows and the memory of the
// finished ones: with `count` 1, rows a, b, c become b, c, a, and rowCount_ drops to 2. The
// readable count becomes 0, so firstReadable_ means nothing until group() sets it again.
void CsvGrouper::endSpell(size_t count, BatchResult& result) {
  spellRows_ = count;
  if (readableCount_ == 0) {
    for (size_t i = 0; i < count; ++i) writeUnreadableRow(rows_[i], {}, rows_[i].problem, result);
  } else {
    groupSpell(result);
  }
  // Rows after the spell move to the front of the pool.
  for (size_t i = count; i < rowCount_; ++i) std::swap(rows_[i - count], rows_[i]);
  rowCount_ -= count;
  readableCount_ = 0;
  spellRows_ = 0;
}

// Expects the last pending row to be the readable one that begins the new spell. For A, an
// unreadable row with key B, then B, it returns 1, so the unreadable row goes with B. If that row
// had no key cell, it would return 2 and the row would stay with A.
size_t CsvGrouper::rowsBeforeSpell() const {
  const size_t next = rowCount_ - 1;
  const int keyColumn = input_.spellKeyColumn();
  if (keyColumn < 0) return next;
  const std::string& key = rows_[next].cells[keyColumn];
  size_t after = next;  // the first of the unreadable rows just before `next`
  while (after > 0 && !rows_[after - 1].readable) --after;
  for (size_t i = after; i < next; ++i) {
    const Row& row = rows_[i];
    if (static_cast<size_t>(keyColumn) < row.cells.size() && row.cells[keyColumn] == key) return i;
  }
  return next;
}

// Looks for a row whose loss would leave the spell with too few episodes. Without a key column
// each spell has one readable row, and no unreadable row can be tied to it.
const CsvGrouper::Row* CsvGrouper::lostRow() const {
  const int keyColumn = input_.spellKeyColumn();
  if (keyColumn < 0) return nullptr;
  const std::string& key = rows_[firstReadable_].cells[keyColumn];
  size_t lastReadable = firstReadable_;
  // The last readable row marks where the spell surely still runs; an unreadable row without a key
  // after it may belong to either neighbour.
  for (size_t i = firstReadable_; i < spellRows_; ++i) {
    if (rows_[i].readable) lastReadable = i;
  }
  for (size_t i = 0; i < spellRows_; ++i) {
    const Row& row = rows_[i];
    if (row.readable) continue;
    // A row whose key cell can be read names its spell; one that cannot (a
    // line too long to keep, a broken quote) belongs to the spell around it.
    const bool keyed = static_cast<size_t>(keyColumn) < row.cells.size();
    // In A, no key, A the middle row is lost from the spell. In A, no key, B it lies after A's
    // last readable row, so A is still grouped. A row keyed B between two rows of A does not hold
    // A back either.
    if (keyed ? row.cells[keyColumn] == key : i > firstReadable_ && i < lastReadable) return &row;
  }
  return nullptr;
}

// Needs a key column, which holds because lostRow() returns null without one.
void CsvGrouper::writeIncompleteSpell(const Row& lost, std::string_view mode, BatchResult& result) {
  const std::string& key = rows_[firstReadable_].cells[input_.spellKeyColumn()];
  const std::string problem = "is in spell " + key + ", whose " + LineText(lost.line) +
                              " could not be read; the spell is not grouped";
  result.warnings +=
      "spell " + key + " is not grouped: its " + LineText(lost.line) + " could not be read\n";
  ++result.stats.warnings;
  // Counts the readable rows here, since writeUnreadableRow() adds to the error count only for
  // rows that could not be read.
  result.stats.errorRecords += readableCount_;
  for (size_t i = 0; i < spellRows_; ++i) {
    const Row& row = rows_[i];
    writeUnreadableRow(row, mode, row.readable ? std::string_view(problem) : row.problem, result);
  }
}

// Counts the spell under its method before the outcome is known, then adds it to either
// `successful` or `withErrors` on each path. Unreadable rows are counted apart, as they are
// written.
void CsvGrouper::groupSpell(BatchResult& result) {
  const std::string mode(spellMode(result));
  if (const Row* lost = lostRow()) {
    // Methods the catalog does not know are counted together under one name, not one by one as the
    // input spells them.
    ModeCounts& counts =
        result.stats.mode(catalog_.find(mode) ? std::string_view(mode) : kUnknownModeName);
    counts.records += readableCount_;
    ++counts.spells;
    ++counts.withErrors;
    result.stats.records += readableCount_;
    writeIncompleteSpell(*lost, mode, result);
    return;
  }
  const bool known = catalog_.find(mode) != nullptr;
  if (!known) {
    result.warnings += LineText(rows_[firstReadable_].line) +
                       (mode.empty() ? std::string(" names no grouping method")
                                     : " names an unknown grouping method \"" + mode + "\"") +
                       "\n";
    ++result.stats.warnings;
    // The request is still sent for an unknown method. Its rows are counted as errors here, so the
    // ungrouped path below is told not to count them again.
    result.stats.errorRecords += readableCount_;
  }
  ModeCounts& counts = result.stats.mode(known ? std::string_view(mode) : kUnknownModeName);
  counts.records += readableCount_;
  ++counts.spells;
  result.stats.records += readableCount_;
  size_t fullLength = 0;
  if (!processRequest(mode, fullLength)) {
    ++counts.withErrors;
    writeUngroupedSpell(mode, ResponseLimitProblem(fullLength), !known, result);
    return;
  }
  bool spellSuccess = false;  // the spell's and every episode's
  if (writeGroupedRows(mode, spellSuccess, result)) {
    ++(spellSuccess ? counts.successful : counts.withErrors);
    return;
  }
  ++counts.withErrors;
  for (size_t i = 0; i < spellRows_; ++i) {
    const Row& row = rows_[i];
    writeUnreadableRow(row, mode,
                       row.readable ? "got no readable response from the grouper" : row.problem,
                       result);
  }
}

// Leaves the response in response_ for writeGroupedRows() and, when pricing, the price in
// pricing_. `fullLength` is set on both results, as the error text for an overlong response needs
// it.
bool CsvGrouper::processRequest(std::string_view mode, size_t& fullLength) {
  writeRequest(mode, pricing_ != nullptr);
  if (!pricing_) {
    response_.process(request_.GetString(), kMaxResponseBytes);
    fullLength = response_.fullLength();
    return fullLength <= kMaxResponseBytes;
  }
  // The first request asks for the stay item. The callback rewrites request_ without it, so
  // request_ may hold either form when pricing reads it below.
  bool asked = false;
  const std::string_view response = ProcessAskingForStay(
      response_, request_.GetString(), true,
      [&] {
        writeRequest(mode, false);
        return request_.GetString();
      },
      asked);
  // Nothing is priced in this case, and the length reported is that of the response itself.
  if (!asked) {
    fullLength = response_.fullLength();
    return false;
  }
  const int dateColumn = dateColumn_;
  const Row& first = rows_[firstReadable_];
  const std::string_view date =
      dateColumn >= 0 && static_cast<size_t>(dateColumn) < first.cells.size()
          ? std::string_view(first.cells[dateColumn])
          : std::string_view();
  // The request as pricing reads it: the list asked for is no item it reads.
  // The response's rows are written from its items, so the stay item may stay
  // in it; only its length is as without it.
  fullLength =
      pricing_
          ->price(std::string_view(request_.GetString(), request_.GetSize()), response, true, date)
          .size();
  // The limit applies to the priced length, not to that of the response that carries the stay
  // item.
  return fullLength <= kMaxResponseBytes;
}

// Replaces the whole of request_, so pointers from an earlier GetString() must not be used
// afterwards. A spell with key A gives {"Group":…,"Spell":{"Id":"A","Episodes":[…]}}, with the
// extra items before "Spell" when the stay is asked for.
void CsvGrouper::writeRequest(std::string_view mode, bool askStay) {
  request_.Clear();
  rapidjson::Writer<rapidjson::StringBuffer> writer(request_);
  writer.StartObject();
  writer.Key("Group");
  WriteString(writer, mode);
  if (askStay) {
    writer.Key("ExtraSpellItems");
    writer.StartArray();
    WriteString(writer, kStayItem);
    writer.EndArray();
  }
  writer.Key("Spell");
  writer.StartObject();
  // An empty key, like any empty cell, is an item not given.
  if (input_.spellKeyColumn() >= 0 &&
      !rows_[firstReadable_].cells[input_.spellKeyColumn()].empty()) {
    writer.Key("Id");
    WriteString(writer, rows_[firstReadable_].cells[input_.spellKeyColumn()]);
  }
  writer.Key("Episodes");
  writer.StartArray();
  // Counts readable rows from 1, as group() numbers them, so an episode's number in the request
  // agrees with the one appendKeys() shows for its row.
  size_t ordinal = 0;
  for (size_t r = firstReadable_; r < spellRows_; ++r) {
    const Row& row = rows_[r];
    if (!row.readable) continue;
    episodeWriter_.write(writer, input_, row.cells, ++ordinal);
  }
  writer.EndArray();
  writer.EndObject();
  writer.EndObject();
}

// `problem` must be a phrase that follows a noun, as it is used twice: after the spell's name in
// the warning and after "is in a spell that" in each readable row.
void CsvGrouper::writeUngroupedSpell(std::string_view mode, const std::string& problem,
                                     bool countedAsErrors, BatchResult& result) {
  const Row& first = rows_[firstReadable_];
  const int keyColumn = input_.spellKeyColumn();
  result.warnings += (keyColumn >= 0 ? "spell " + first.cells[keyColumn] + " from "
                                     : std::string("the spell of ")) +
                     LineText(first.line) + " " + problem + "\n";
  ++result.stats.warnings;
  if (!countedAsErrors) result.stats.errorRecords += readableCount_;
  const std::string rowProblem = "is in a spell that " + problem;
  for (size_t i = 0; i < spellRows_; ++i) {
    const Row& row = rows_[i];
    writeUnreadableRow(row, mode, row.readable ? std::string_view(rowProblem) : row.problem,
                       result);
  }
}

// Pairs the response's episodes with the readable rows by position, not by key. Returns false
// before writing anything, so the caller can then write error rows for the whole spell without
// repeating any.
bool CsvGrouper::writeGroupedRows(std::string_view mode, bool& spellSuccess, BatchResult& result) {
  // The parser takes its memory from the stack first, so a response of ordinary size needs no heap
  // for its values.
  char pool[kResponsePool];
  rapidjson::MemoryPoolAllocator<> allocator(pool, sizeof pool);
  rapidjson::Document response(&allocator);
  // In-place parsing overwrites the response text and leaves the values pointing into it. Pricing
  // must have read the text by now, and it cannot be parsed a second time. The iterative parser
  // keeps deep nesting from using up the call stack.
  response.ParseInsitu<rapidjson::kParseIterativeFlag>(response_.data());
  if (response.HasParseError() || !response.IsObject()) return false;
  // Read through a const view: its iterators compare without ambiguity.
  const rapidjson::Value& root = response;
  auto episodes = root.FindMember("Episodes");
  if (episodes == root.MemberEnd() || !episodes->value.IsArray()) return false;
  auto success = root.FindMember("Success");
  spellSuccess = success != root.MemberEnd() && success->value.IsTrue();

  // The spell's cells are the same on each of its rows.
  std::string spellCells;
  // Shows the spell's own result. `spellSuccess` may still turn false below, but that affects the
  // counts and not this cell.
  appendCell(spellCells, spellSuccess ? "true" : "false");
  for (const std::string& name : output_.spellFields()) {
    spellCells += separator_;
    auto it = root.FindMember(rapidjson::StringRef(name.data(), name.size()));
    if (it != root.MemberEnd()) appendValue(spellCells, it->value);
  }
  spellCells += separator_;
  cell_.clear();
  if (auto errors = root.FindMember("Errors"); errors != root.MemberEnd()) {
    AppendErrorsText(cell_, errors->value);
  }
  appendCell(spellCells, cell_);
  std::string spellWhy;
  if (output_.explained()) {
    if (auto explain = root.FindMember("Explain"); explain != root.MemberEnd()) {
      spellWhy = OneLinePath(explain->value);
    }
  }

  const auto& list = episodes->value.GetArray();
  rapidjson::SizeType next = 0;
  bool priceWritten = false;  // on the spell's first grouped row
  for (size_t r = 0; r < spellRows_; ++r) {
    const Row& row = rows_[r];
    if (!row.readable) {
      writeUnreadableRow(row, mode, row.problem, result);
      continue;
    }
    // `next` does not move here, so once an episode is absent or no object, the readable rows
    // after it get the same error instead of another row's episode.
    if (next >= list.Size() || !list[next].IsObject()) {
      spellSuccess = false;
      writeUnreadableRow(row, mode, "got no response for its episode", result);
      continue;
    }
    const rapidjson::Value& episode = list[next++];
    std::string& out = result.output;
    appendKeys(row, mode, out);
    out += separator_;
    out += spellCells;
    out += separator_;
    auto ok = episode.FindMember("Success");
    const bool episodeSuccess = ok != episode.MemberEnd() && ok->value.IsTrue();
    // One failed episode makes the whole spell count as having errors, even when the response
    // calls the spell a success.
    spellSuccess = spellSuccess && episodeSuccess;
    appendCell(out, episodeSuccess ? "true" : "false");
    appendOutcome(episode, output_.episodeFields(), out);
    out += separator_;
    cell_.clear();
    if (auto errors = episode.FindMember("Errors"); errors != episode.MemberEnd()) {
      AppendErrorsText(cell_, errors->value);
      // Adds one for the episode at most, however many of its errors are of this kind.
      if (errors->value.IsArray() &&
          std::any_of(errors->value.Begin(), errors->value.End(), IsUnpaddedEpisodeId)) {
        ++result.stats.unpaddedEpisodeIds;
      }
    }
    appendCell(out, cell_);
    if (output_.explained()) {
      out += separator_;
      appendCell(out, spellWhy);
      out += separator_;
      if (auto explain = episode.FindMember("Explain"); explain != episode.MemberEnd()) {
        appendCell(out, OneLinePath(explain->value));
      }
    }
    if (pricing_) {
      // Later rows get empty price cells, so adding up the column counts a spell's price once. The
      // notes are made even when the price columns are not written.
      if (pricing_->written()) appendPrice(priceWritten ? nullptr : &pricing_->result(), out);
      if (priceWritten) {
        pricing_->noteNoPrice();
      } else {
        pricing_->noteSpellPrice();
      }
      priceWritten = true;
    }
    appendJoinCells(row, out);
    out += '\n';
  }
  return true;
}

// The separator is written even when the row is too short to have the cell, which keeps later
// columns in place.
void CsvGrouper::appendJoinCells(const Row& row, std::string& out) const {
  for (size_t column : input_.carriedColumns()) {
    out += separator_;
    if (column < row.cells.size()) appendCell(out, row.cells[column]);
  }
  if (!input_.lineColumn().empty()) {
    out += separator_;
    out += std::to_string(row.line);
  }
}

void CsvGrouper::appendOutcome(const rapidjson::Value& record,
                               const std::vector<std::string>& fields, std::string& out) const {
  for (const std::string& name : fields) {
    out += separator_;
    auto it = record.FindMember(rapidjson::StringRef(name.data(), name.size()));
    if (it != record.MemberEnd()) appendValue(out, it->value);
  }
}

// Takes strings and arrays of strings; any other value leaves the cell empty. Elements that are
// not strings are skipped without a gap, so ["A",1,"B"] gives A and B with one separator between
// them.
void CsvGrouper::appendValue(std::string& out, const rapidjson::Value& value) const {
  if (value.IsString()) {
    appendCell(out, std::string_view(value.GetString(), value.GetStringLength()));
    return;
  }
  if (!value.IsArray()) return;
  std::string joined;
  bool first = true;
  for (const auto& element : value.GetArray()) {
    if (!element.IsString()) continue;
    // Testing `first` and not whether `joined` is empty keeps the place of an empty first element.
    if (!first) joined += kListSeparator;
    first = false;
    joined.append(element.GetString(), element.GetStringLength());
  }
  appendCell(out, joined);
}

// Begins the output row, so no separator comes first; the caller adds the one after the method.
// Cells are checked against the row's size because an unreadable row may have only some of them.
void CsvGrouper::appendKeys(const Row& row, std::string_view mode, std::string& out) const {
  auto cell = [&](int column) {
    if (column >= 0 && static_cast<size_t>(column) < row.cells.size()) {
      appendCell(out, row.cells[column]);
    }
  };
  if (input_.spellKeyColumn() >= 0) {
    cell(input_.spellKeyColumn());
    out += separator_;
  }
  if (input_.episodeKeyColumn() >= 0) {
    cell(input_.episodeKeyColumn());
  } else if (row.ordinal > 0) {
    appendCell(out, NumberedEpisodeId(row.ordinal));
  }
  out += separator_;
  appendCell(out, mode);
}

// Serves unreadable rows and readable rows whose spell or episode has no result. Only the former
// are counted here; callers answer for the counts of readable rows.
void CsvGrouper::writeUnreadableRow(const Row& row, std::string_view mode, std::string_view problem,
                                    BatchResult& result) {
  const std::string message = LineText(row.line) + " " + std::string(problem);
  if (!row.readable) {
    result.warnings += message + "\n";
    ++result.stats.warnings;
    ++result.stats.errorRecords;
    ++result.stats.records;
  }
  // A row that could not be read belongs to no spell: it shows its own method.
  std::string_view shownMode = mode;
  const int groupColumn = input_.groupColumn();
  if (!row.readable) {
    shownMode = {};
    if (groupColumn >= 0 && static_cast<size_t>(groupColumn) < row.cells.size()) {
      shownMode = row.cells[groupColumn];
    }
  }
  std::string& out = result.output;
  appendKeys(row, shownMode, out);
  out += separator_;
  // A row of a spell that could not be grouped: the spell did not succeed.
  if (row.readable) appendCell(out, "false");
  // Leaves the result columns empty but present. With two spell fields and one episode field, a
  // readable row goes on after its keys as ,false,,,,false,,INPUT: and so on. A column added to
  // writeGroupedRows() needs its separator here too.
  for (size_t i = 0; i < output_.spellFields().size(); ++i) out += separator_;
  out += separator_;  // Spell.Errors
  out += separator_;
  appendCell(out, "false");
  for (size_t i = 0; i < output_.episodeFields().size(); ++i) out += separator_;
  out += separator_;
  appendCell(out, "INPUT: " + message);
  if (output_.explained()) {
    out += separator_;  // Spell.Why
    out += separator_;  // Why
  }
  if (pricing_) {
    if (pricing_->written()) appendPrice(&pricing_->ungrouped(), out);
    pricing_->noteNoPrice();
  }
  appendJoinCells(row, out);
  out += '\n';
}

// Both branches must write the same number of cells, or the carried columns after them would shift
// between rows of one spell.
void CsvGrouper::appendPrice(const PriceResult* price, std::string& out) const {
  if (!price) {
    for (size_t i = 0; i < PriceColumnCount(pricing_->explained()); ++i) out += separator_;
    return;
  }
  const TariffManifest& manifest = pricing_->manifest();
  out += separator_;
  // Quoted as any cell, should the separator be a digit's neighbour ('.').
  if (price->total) appendCell(out, price->total->plain(manifest.decimals));
  out += separator_;
  appendCell(out, price->setting);
  out += separator_;
  appendCell(out, PriceFlags(*price));
  if (pricing_->explained()) {
    out += separator_;
    appendCell(out, PriceLine(*price, manifest));
  }
}

// Text cells go through here so that they are written for the separator the input uses, which is
// also the output's.
void CsvGrouper::appendCell(std::string& out, std::string_view cell) const {
  AppendCsvCell(out, cell, separator_);
}

}  // namespace talvik::host
