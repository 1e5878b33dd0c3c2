/*
 * Cuts the grouping of one frame into numbered batches that pass through a queue to worker threads
 * and come back in the order they went in. One frame runs as start(), then emptyRows(), submit()
 * and next() in turn, then close(), next() until it gives false, and finish(); stop() abandons it
 * at any point. The queue, the results, the spare memory and the flags are shared under one mutex,
 * and one condition variable wakes both the threads and the caller. The thread list belongs to the
 * caller alone, and the layouts stay unchanged while threads run.
 */
#include "frame_grouper.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "host/batch/batch.h"
#include "host/batch/csv_grouper.h"
#include "host/batch/record_pricing.h"
#include "host/batch/worker_pool.h"
#include "host/csv/csv_codec.h"
#include "host/csv/unpadded_episode_id.h"
#include "host/tables/preparation_report.h"
#include "model/data_item_dictionary.h"

namespace talvik::python {

namespace {

// Room for this many rows in new input rows: a batch and the spell that ends
// it (a longer one grows them).
constexpr size_t kBatchRoom = kFrameBatchRows + 64;

}  // namespace

int64_t MaxFrameJobs() { return int64_t{kFrameJobsPerCore} * host::AvailableCores(); }

FrameGrouper::FrameGrouper(host::TableSet& tables, const host::TariffSet* tariffs,
                           std::string dateColumn)
    : tables_(tables), tariffs_(tariffs), dateColumn_(std::move(dateColumn)) {
  // start() hands out this catalog's address and the threads read it, so it is filled once, before
  // any frame.
  catalog_.parse(tables_.schema());
}

// Destroying a std::thread that is still joinable ends the process, so the threads are joined
// first.
FrameGrouper::~FrameGrouper() { stop(); }

bool FrameGrouper::start(const std::string& header, const FrameOptions& options,
                         std::vector<std::string>& columns, std::vector<bool>& known,
                         std::string& error) {
  // Threads of an earlier frame read the layouts replaced below, so they must have ended before
  // anything changes. That also lets the rest of this method reset the shared state without the
  // lock.
  stop();
  host::CsvInputOptions csv;
  csv.spellKey = options.spellKey;
  csv.spellKeyRequired = true;
  csv.episodeKey = options.episodeKey;
  // The frame's own columns come back through keep_columns, with their types,
  // rather than as text after the outcome: the columns of
  // `talvik group --format csv --keep-columns none`.
  csv.carry = host::CsvInputOptions::Carry::kNone;
  // Columns named after what the grouper writes are never read as input;
  // they come back through keep_columns as "Input.<name>".
  csv.catalog = &catalog_;
  csv.mode = options.mode;
  input_.emplace();
  std::vector<std::string> notes;
  if (!input_->build(header, csv, error, notes)) return false;
  const host::ModeFields* onlyMode = nullptr;
  if (!options.mode.empty()) {
    onlyMode = catalog_.find(options.mode);
    if (!onlyMode) {
      error = "unknown mode \"" + options.mode + "\"; the methods are " + catalog_.names();
      return false;
    }
  } else if (input_->groupColumn() < 0) {
    error = "no grouping method: give mode or a \"Group\" column (" + catalog_.names() + ")";
    return false;
  }
  // Checked before the cast to size_t below. With 0 jobs submit() would start no thread, and a
  // waiting next() would not return.
  if (options.jobs < 1 || options.jobs > MaxFrameJobs()) {
    error = "jobs must be 1 to " + std::to_string(MaxFrameJobs()) + " here (" +
            std::to_string(kFrameJobsPerCore) + " per core of the " +
            std::to_string(host::AvailableCores()) + " this process may use)";
    return false;
  }
  // Stays -1 when nothing is priced or no date column is named.
  dateIndex_ = -1;
  if (tariffs_ && !dateColumn_.empty()) {
    const std::vector<std::string>& header = input_->header();
    const auto found = std::find(header.begin(), header.end(), dateColumn_);
    if (found == header.end()) {
      error = "date_column " + dateColumn_ + " is no column of the frame";
      return false;
    }
    dateIndex_ = static_cast<int>(found - header.begin());
  }
  // A group column takes precedence here: the output layout gets the single mode only when the
  // input has no such column.
  output_.emplace(*input_, catalog_, input_->groupColumn() < 0 ? onlyMode : nullptr);
  if (tariffs_) output_->addPriceColumns();
  mode_ = options.mode;
  jobs_ = static_cast<size_t>(options.jobs);

  std::string names = output_->headerRow(input_->separator());
  names.pop_back();
  std::string problem;
  host::SplitCsvRow(names, input_->separator(), columns, problem);
  columns_ = columns.size();
  // Every column starts as known; only data items missing from the dictionary and columns set
  // aside are then turned off, so keys and the method stay on.
  known.assign(input_->columnCount(), true);
  for (const auto& item : input_->items()) {
    known[item.column] = KindOf(item.name) != kNotInDictionary;
  }
  for (const size_t column : input_->setAsideColumns()) known[column] = false;

  // The spare rows and codes are not cleared: their memory serves the next frame too.
  queue_.clear();
  results_.clear();
  submitted_ = delivered_ = 0;
  closed_ = stopping_ = false;
  failure_.clear();
  warnings_.clear();
  unpaddedEpisodeIds_ = 0;
  for (const std::string& note : notes) warnings_ += note + "\n";
  return true;
}

// Needs a start() before it, for the column count. Spare rows keep the memory they grew to;
// reset() gives them the new first line and width.
InputRows FrameGrouper::emptyRows(uint64_t firstLine) {
  std::lock_guard lock(mutex_);
  if (spareRows_.empty()) return InputRows(firstLine, input_->columnCount(), kBatchRoom);
  InputRows rows = std::move(spareRows_.back());
  spareRows_.pop_back();
  rows.reset(firstLine, input_->columnCount());
  return rows;
}

void FrameGrouper::reuse(OutputCodes&& codes) {
  std::lock_guard lock(mutex_);
  // With 4 jobs up to 6 are kept; beyond that the codes are not moved from and stay with the
  // caller.
  if (spareCodes_.size() < spares()) spareCodes_.push_back(std::move(codes));
}

void FrameGrouper::submit(InputRows&& rows) {
  {
    std::lock_guard lock(mutex_);
    queue_.emplace_back(submitted_++, std::move(rows));
    changed_.notify_all();
  }
  // One thread at most per batch: 3 batches with 8 jobs start 3 threads.
  if (threads_.size() < jobs_) startThread();
}

void FrameGrouper::startThread() {
  const size_t index = threads_.size();
  if (index == 0) {
    threads_.emplace_back([this] { work(tables_); });
    return;
  }
  // Held by pointer, so the reference a running thread has to its set stays valid when this vector
  // grows.
  if (extra_.size() < index) extra_.push_back(std::make_unique<ThreadTables>(tables_.directory()));
  ThreadTables& own = *extra_[index - 1];
  threads_.emplace_back([this, &own] {
    // A set that fails stays unprepared, so a later frame tries it again.
    if (!own.prepared) own.prepared = own.tables.prepare();
    if (!own.prepared) {
      std::lock_guard lock(mutex_);
      if (failure_.empty()) {
        failure_ = host::DescribePreparation(own.tables.report(), own.tables.directory());
      }
      stopping_ = true;
      changed_.notify_all();
      return;
    }
    work(own.tables);
  });
}

void FrameGrouper::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

void FrameGrouper::work(host::TableSet& tables) {
  host::CsvGrouper grouper(tables.processor(), *input_, *output_, catalog_, mode_,
                           host::kMaxLineBytes);
  // Each thread its own pricer over the one set; the totals without their
  // breakdown, as the command prices without --explain.
  std::unique_ptr<host::RecordPricing> pricing;
  if (tariffs_) {
    host::PricingOptions options;
    options.dateItem = dateColumn_;
    options.explained = false;
    pricing = std::make_unique<host::RecordPricing>(std::vector<const host::TariffSet*>{tariffs_},
                                                    options);
    grouper.priceWith(pricing.get(), dateIndex_);
  }
  // Kept from batch to batch, with their memory.
  host::Batch batch;
  host::BatchResult result;
  std::unique_lock lock(mutex_);
  for (;;) {
    // Closing does not cut work short: a woken thread still takes what is queued and returns only
    // once the queue is empty. Stopping returns at once, whatever is queued.
    changed_.wait(lock, [&] { return stopping_ || closed_ || !queue_.empty(); });
    if (stopping_ || queue_.empty()) return;
    auto [sequence, rows] = std::move(queue_.front());
    queue_.pop_front();
    Result split;
    if (!spareCodes_.empty()) {
      split.codes = std::move(spareCodes_.back());
      spareCodes_.pop_back();
    }
    lock.unlock();
    batch.firstLine = rows.firstLine();
    batch.text.clear();
    result.output.clear();
    result.warnings.clear();
    result.stats = {};
    result.tally.clear();
    std::string failure;
    try {
      rows.writeLines(input_->separator(), batch.text);
      {
        // Given back once the lines are written, before the slow grouping, so that the caller can
        // fill these rows meanwhile.
        std::lock_guard spare(mutex_);
        if (spareRows_.size() < spares()) spareRows_.push_back(std::move(rows));
      }
      grouper.group(batch, result);
      split.codes.split(result.output, columns_, input_->separator());
      split.warnings = result.warnings;
      split.unpaddedEpisodeIds = result.stats.unpaddedEpisodeIds;
    } catch (const std::exception& error) {
      failure = error.what();
    }
    lock.lock();
    if (!failure.empty()) {
      // Nothing after this batch could be delivered in order.
      if (failure_.empty()) failure_ = failure;
      stopping_ = true;
      changed_.notify_all();
      return;
    }
    // Threads finish in any order: if batch 2 is done before batch 1, it waits here under its
    // number until next() has delivered 1.
    results_.emplace(sequence, std::move(split));
    changed_.notify_all();
  }
}

bool FrameGrouper::next(OutputCodes& codes, bool wait) {
  std::unique_lock lock(mutex_);
  auto ready = [&] {
    // The last condition ends the wait after the final batch: with 5 submitted and 5 delivered, no
    // result can still come.
    return stopping_ || results_.count(delivered_) > 0 || (closed_ && delivered_ == submitted_);
  };
  if (wait) changed_.wait(lock, ready);
  auto it = results_.find(delivered_);
  // After a stop even a finished result is withheld; finish() then tells the failure, if there was
  // one.
  if (stopping_ || it == results_.end()) return false;
  codes = std::move(it->second.codes);
  warnings_ += it->second.warnings;
  unpaddedEpisodeIds_ += it->second.unpaddedEpisodeIds;
  results_.erase(it);
  ++delivered_;
  return true;
}

bool FrameGrouper::finish(std::string& warnings, std::string& error) {
  close();
  // The threads first work off the queue, unless stopped. Once they are joined, the failure can be
  // read without the lock.
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  // One warning for the whole frame, from the counts next() added up, rather than one per batch.
  if (unpaddedEpisodeIds_ > 0)
    warnings_ += host::UnpaddedEpisodeIdWarning(unpaddedEpisodeIds_) + "\n";
  warnings = std::move(warnings_);
  if (!failure_.empty()) error = "grouping stopped: " + failure_;
  return failure_.empty();
}

// A thread looks at the flag only between batches, so this waits for those in progress. Calling it
// again, or after finish(), joins nothing.
void FrameGrouper::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

}  // namespace talvik::python
