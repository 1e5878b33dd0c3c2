#include "frame_grouper.h"

#include <algorithm>
#include <exception>

#include "cli/batch.h"
#include "cli/csv_codec.h"
#include "cli/csv_grouper.h"
#include "cli/preparation_report.h"

namespace talvik::python {

namespace {

// Rows go to CsvGrouper in batches of about this many, each extended to the
// end of its last spell: small enough that the output flows while the rest
// is grouped.
constexpr size_t kBatchRows = 4096;

// The header is the first line, as in a file.
constexpr uint64_t kFirstRowLine = 2;

// The first spell start at or after `row`, or `limit`.
size_t SpellStartFrom(const std::vector<size_t>& starts, size_t row, size_t limit) {
  auto it = std::lower_bound(starts.begin(), starts.end(), row);
  return it == starts.end() ? limit : std::min(*it, limit);
}

}  // namespace

FrameGrouper::FrameGrouper(cli::TableSet& tables) : tables_(tables) {
  catalog_.parse(tables_.schema());
}

FrameGrouper::~FrameGrouper() { stop(); }

bool FrameGrouper::tableSets(size_t jobs, std::string& error) {
  while (extra_.size() + 1 < jobs) {
    auto set = std::make_unique<cli::TableSet>(tables_.directory());
    if (!set->prepare()) {
      error = cli::DescribePreparation(set->report(), tables_.directory());
      return false;
    }
    extra_.push_back(std::move(set));
  }
  return true;
}

bool FrameGrouper::start(const FrameRequest& request, std::vector<std::string>& columns,
                         std::string& error) {
  stop();
  cli::CsvInputOptions options;
  options.spellKey = request.spellKey;
  options.spellKeyRequired = true;
  options.episodeKey = request.episodeKey;
  input_.emplace();
  std::vector<std::string> notes;
  if (!input_->build(request.header, options, error, notes)) return false;
  const cli::ModeFields* onlyMode = nullptr;
  if (!request.mode.empty()) {
    onlyMode = catalog_.find(request.mode);
    if (!onlyMode) {
      error = "unknown mode \"" + request.mode + "\"; the methods are " + catalog_.names();
      return false;
    }
  } else if (input_->groupColumn() < 0) {
    error = "no grouping method: give mode or a \"Group\" column (" + catalog_.names() + ")";
    return false;
  }
  output_.emplace(*input_, catalog_, input_->groupColumn() < 0 ? onlyMode : nullptr);

  // Runs of about equal length, cut between spells.
  const size_t rows = request.lines.size();
  const size_t jobs = static_cast<size_t>(std::max(1, request.jobs));
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t j = 1, begin = 0; j <= jobs && begin < rows; ++j) {
    const size_t end =
        j == jobs ? rows : SpellStartFrom(request.spellStarts, rows * j / jobs, rows);
    if (end > begin) runs.emplace_back(begin, end);
    begin = std::max(begin, end);
  }
  if (!tableSets(std::max<size_t>(1, runs.size()), error)) return false;

  std::string header = output_->headerRow(input_->separator());
  header.pop_back();
  std::string problem;
  cli::SplitCsvRow(header, input_->separator(), columns, problem);
  notes_.clear();
  for (const std::string& note : notes) notes_ += note + "\n";

  request_ = &request;
  stopping_ = false;
  current_ = 0;
  lanes_.clear();
  for (size_t i = 0; i < runs.size(); ++i) {
    Lane& lane = lanes_.emplace_back();
    lane.begin = runs[i].first;
    lane.end = runs[i].second;
    lane.tables = i == 0 ? &tables_ : extra_[i - 1].get();
  }
  for (Lane& lane : lanes_) threads_.emplace_back([this, &lane] { run(lane); });
  return true;
}

void FrameGrouper::run(Lane& lane) {
  try {
    groupLane(lane);
  } catch (const std::exception& failure) {
    std::lock_guard lock(mutex_);
    lane.failure = failure.what();
  }
  std::lock_guard lock(mutex_);
  lane.done = true;
  changed_.notify_all();
}

void FrameGrouper::groupLane(Lane& lane) {
  const FrameRequest& request = *request_;
  cli::CsvGrouper grouper(lane.tables->processor(), *input_, *output_, catalog_, request.mode,
                          cli::kMaxLineBytes);
  cli::Batch batch;
  for (size_t row = lane.begin; row < lane.end;) {
    const size_t end = SpellStartFrom(request.spellStarts, row + kBatchRows, lane.end);
    batch.firstLine = kFirstRowLine + row;
    batch.text.clear();
    for (; row < end; ++row) {
      batch.text += request.lines[row];
      batch.text += '\n';
    }
    cli::BatchResult result;
    grouper.group(batch, result);
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    lane.ready.push_back(std::move(result.output));
    lane.warnings += result.warnings;
    changed_.notify_all();
  }
}

bool FrameGrouper::next(std::string& piece) {
  std::unique_lock lock(mutex_);
  while (current_ < lanes_.size()) {
    Lane& lane = lanes_[current_];
    changed_.wait(lock, [&] { return !lane.ready.empty() || lane.done; });
    if (!lane.ready.empty()) {
      piece = std::move(lane.ready.front());
      lane.ready.pop_front();
      return true;
    }
    ++current_;
  }
  return false;
}

bool FrameGrouper::finish(std::string& warnings, std::string& error) {
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  warnings = notes_;
  for (const Lane& lane : lanes_) {
    if (!lane.failure.empty() && error.empty()) error = "grouping stopped: " + lane.failure;
    warnings += lane.warnings;
  }
  lanes_.clear();
  return error.empty();
}

void FrameGrouper::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  lanes_.clear();
}

}  // namespace talvik::python
