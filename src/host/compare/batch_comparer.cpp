/*
 * Groups a batch twice, once with each grouper, and walks the two outputs line by line in step
 * with the batch's record places. A pair that differs becomes a comparison record, and with all_
 * set an equal pair does too. The amounts kept by the two pricings are read by the same index and
 * gathered spell by spell into the summary, whose encoded form is the result's tally. Money is
 * counted only if priceWith() was given both pricings before compare().
 */
#include "host/compare/batch_comparer.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "host/compare/comparison_record.h"
#include "host/compare/comparison_summary.h"
#include "host/compare/response_comparison.h"
#include "host/compare/spell_changes.h"

namespace talvik::host {

namespace {

// The next line of `text`, without its break.
std::string_view NextLine(std::string_view& text) {
  const size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  // Without a break the rest is the line and the text ends up empty: "a\nb" gives "a", then "b",
  // then empty views.
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

// The spell being compared, whose money is counted once its last record is
// through: its totals come from the record that carries its price on each
// side, its transition from the first record that changed its HRG.
class SpellMoney {
 public:
  SpellMoney(MoneyMoved& money, bool oldPricesApart)
      : money_(money), oldPricesApart_(oldPricesApart) {}
  ~SpellMoney() { close(); }

  void next(const RecordAmounts* first, const RecordAmounts* second) {
    const bool firstBegins = first && first->spell;
    const bool secondBegins = second && second->spell;
    // Neither side begins a spell here, so the record belongs to the open one, whose totals stay
    // as they are.
    if (!firstBegins && !secondBegins) return;
    close();
    open_ = true;
    transition_.reset();
    totals_ = {};
    if (firstBegins) totals_[kBefore] = first->totals[0];
    if (secondBegins) {
      totals_[kAfter] = second->totals[0];
      // With a single price set this is the same amount as kAfter; with more, it is the second
      // total.
      totals_[kTablesAtOldPrices] = second->totals[oldPricesApart_ ? 1 : 0];
    }
  }
  void changed(const std::vector<HRGTransition>& transitions) {
    if (open_ && !transition_ && !transitions.empty()) transition_ = transitions.front();
  }

 private:
  void close() {
    // A null transition stands for a spell with no HRG change noted. Before the first spell open_
    // is false, so the close() in next() counts nothing.
    if (open_) money_.count(transition_ ? &*transition_ : nullptr, totals_);
    open_ = false;
  }

  // Written to from the destructor too, so it must outlive this object.
  MoneyMoved& money_;
  const bool oldPricesApart_;
  bool open_ = false;
  std::optional<HRGTransition> transition_;
  std::array<std::optional<Money>, kMoneySides> totals_;
};

}  // namespace

// Either pointer may be null, and compare() then leaves money out. The pricings are not owned and
// must stay alive while batches are compared.
void BatchComparer::priceWith(RecordPricing* first, RecordPricing* second) {
  firstPricing_ = first;
  secondPricing_ = second;
  if (first) first->keepAmounts();
  if (second) second->keepAmounts();
}

BatchComparer::BatchComparer(BatchGrouper& first, BatchGrouper& second, const RecordForm& form,
                             bool all)
    : first_(first), second_(second), form_(form), all_(all) {}

BatchResult BatchComparer::compare(const Batch& batch) {
  FindRecordPlaces(batch, places_);
  const bool priced = firstPricing_ && secondPricing_;
  if (priced) {
    // Emptied before grouping so that index i means record i of this batch, not of an earlier one.
    firstPricing_->amounts().clear();
    secondPricing_->amounts().clear();
  }
  // Grouping changes the batch's text in place; each side has its own copy.
  Batch copy = batch;
  BatchResult first;
  first_.group(copy, first);
  copy = batch;
  BatchResult second;
  second_.group(copy, second);

  BatchResult result;
  result.sequence = batch.sequence;
  // Stats and warnings are the first grouper's alone.
  result.stats = first.stats;
  result.warnings = std::move(first.warnings);
  ComparisonSummary summary;
  std::string_view a = first.output;
  std::string_view b = second.output;
  std::string_view previous;
  std::string scratchA;
  std::string scratchB;
  SpellChanges spells(form_);
  std::optional<SpellMoney> money;
  if (priced) money.emplace(summary.money(), secondPricing_->sets() > 1);
  for (size_t i = 0; i < places_.size(); ++i) {
    const RecordPlace& place = places_[i];
    const std::string_view recordA = NextLine(a);
    const std::string_view recordB = NextLine(b);
    if (money) {
      const std::vector<RecordAmounts>& first = firstPricing_->amounts();
      const std::vector<RecordAmounts>& second = secondPricing_->amounts();
      // A side with fewer amounts than records passes null, which next() takes as no spell
      // beginning there.
      money->next(i < first.size() ? &first[i] : nullptr, i < second.size() ? &second[i] : nullptr);
    }
    // Each record gets one next() and one end(), even when it is skipped below, so that spells are
    // followed across equal records.
    spells.next(previous, recordA);
    previous = recordA;
    // Records alike byte for byte, the common case, are not read further.
    if (recordA == recordB && !all_) {
      spells.end(false);
      continue;
    }
    // Each response is parsed once, to be compared and then written.
    rapidjson::MemoryPoolAllocator<> pool(parsePool_.data(), parsePool_.size());
    // Both responses draw on the pool, which starts in the reused parsePool_; declared after it,
    // they are destroyed before it.
    const ParsedResponse responseA(form_.response(recordA, scratchA), &pool);
    const ParsedResponse responseB(form_.response(recordB, scratchB), &pool);
    ResponseDifference difference = CompareResponses(responseA, responseB);
    if (!difference.differs() && !all_) {
      spells.end(false);
      continue;
    }
    // A spell of several rows changes its HRG once.
    if (spells.continues()) difference.transitions.clear();
    if (money) money->changed(difference.transitions);
    const bool newSpell = spells.end(difference.differs());
    const std::string mode = form_.mode(place, recordA);
    const std::string id = AppendComparisonRecord(result.output, place.line, mode, difference,
                                                  kTableSetKeys, responseA, responseB);
    summary.count(mode, difference, id, newSpell);
  }
  money.reset();  // the last spell's money counted
  // Encoded any earlier, the tally would lack the last spell's money.
  result.tally = summary.encode();
  return result;
}

// Only the first grouper makes the error records. With all_ set, each is written as a comparison
// of one response with itself and an empty difference; otherwise the output stays empty. The tally
// is not filled in either case.
BatchResult BatchComparer::fail(const Batch& batch, const std::string& reason) {
  BatchResult first;
  first_.fail(batch, reason, first);
  BatchResult result;
  result.sequence = batch.sequence;
  result.stats = first.stats;
  result.warnings = std::move(first.warnings);
  if (all_) {
    FindRecordPlaces(batch, places_);
    std::string_view a = first.output;
    std::string scratch;
    for (const RecordPlace& place : places_) {
      const std::string_view record = NextLine(a);
      const std::string_view response = form_.response(record, scratch);
      AppendComparisonRecord(result.output, place.line, form_.mode(place, record),
                             ResponseDifference(), kTableSetKeys, response, response);
    }
  }
  return result;
}

}  // namespace talvik::host
