#include "frame_grouper.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "cli/batch.h"
#include "cli/csv_codec.h"
#include "cli/csv_grouper.h"
#include "cli/csv_input_layout.h"
#include "cli/csv_output_layout.h"
#include "cli/preparation_report.h"

namespace talvik::python {

namespace {

// Rows are handed to CsvGrouper in batches of about this size, so that the
// text of a batch is never much more than its output.
constexpr size_t kBatchBytes = 4u << 20;

// The header is the first line, as in a file.
constexpr uint64_t kFirstRowLine = 2;

struct Share {
  size_t begin = 0;
  size_t end = 0;
};

// Cuts the rows into `jobs` runs of about equal length, between spells.
std::vector<Share> ShareOut(const FrameRequest& request, int jobs) {
  const size_t rows = request.lines.size();
  std::vector<Share> shares;
  size_t begin = 0;
  auto start = request.spellStarts.begin();
  for (int j = 1; j <= jobs && begin < rows; ++j) {
    size_t target = rows * static_cast<size_t>(j) / static_cast<size_t>(jobs);
    size_t end = rows;
    if (j < jobs) {
      while (start != request.spellStarts.end() && *start < target) ++start;
      end = start == request.spellStarts.end() ? rows : *start;
    }
    if (end <= begin) continue;
    shares.push_back({begin, end});
    begin = end;
  }
  return shares;
}

// Groups the rows of one share into `output` and `warnings`.
void GroupShare(const FrameRequest& request, Share share, const cli::CsvInputLayout& input,
                const cli::CsvOutputLayout& output, const cli::ModeCatalog& catalog,
                cli::TableSet& tables, std::string& text, std::string& warnings) {
  cli::CsvGrouper grouper(tables.processor(), input, output, catalog, request.mode,
                          cli::kMaxLineBytes);
  auto start =
      std::lower_bound(request.spellStarts.begin(), request.spellStarts.end(), share.begin + 1);
  size_t row = share.begin;
  cli::Batch batch;
  while (row < share.end) {
    batch.firstLine = kFirstRowLine + row;
    batch.text.clear();
    batch.oversizedLines.clear();
    // A batch ends at the first spell start beyond its size.
    size_t end = row;
    while (end < share.end) {
      batch.text += request.lines[end];
      batch.text += '\n';
      ++end;
      if (batch.text.size() < kBatchBytes) continue;
      while (start != request.spellStarts.end() && *start < end) ++start;
      if (start == request.spellStarts.end() || *start >= share.end) {
        for (; end < share.end; ++end) {
          batch.text += request.lines[end];
          batch.text += '\n';
        }
      } else {
        for (; end < *start; ++end) {
          batch.text += request.lines[end];
          batch.text += '\n';
        }
      }
      break;
    }
    cli::BatchResult result;
    grouper.group(batch, result);
    text += result.output;
    warnings += result.warnings;
    row = end;
  }
}

}  // namespace

FrameGrouper::FrameGrouper(cli::TableSet& tables) : tables_(tables) {
  catalog_.parse(tables_.schema());
}

bool FrameGrouper::tableSets(int jobs, std::vector<cli::TableSet*>& sets, std::string& error) {
  while (extra_.size() + 1 < static_cast<size_t>(jobs)) {
    auto set = std::make_unique<cli::TableSet>(tables_.directory());
    if (!set->prepare()) {
      error = cli::DescribePreparation(set->report(), tables_.directory());
      return false;
    }
    extra_.push_back(std::move(set));
  }
  sets.push_back(&tables_);
  for (size_t i = 0; i + 1 < static_cast<size_t>(jobs); ++i) sets.push_back(extra_[i].get());
  return true;
}

bool FrameGrouper::group(const FrameRequest& request, FrameResult& result, std::string& error) {
  cli::CsvInputOptions options;
  options.spellKey = request.spellKey;
  options.spellKeyRequired = true;
  options.episodeKey = request.episodeKey;
  cli::CsvInputLayout input;
  std::vector<std::string> notes;
  if (!input.build(request.header, options, error, notes)) return false;
  const cli::ModeFields* onlyMode = nullptr;
  if (!request.mode.empty()) {
    onlyMode = catalog_.find(request.mode);
    if (!onlyMode) {
      error = "unknown mode \"" + request.mode + "\"; the methods are " + catalog_.names();
      return false;
    }
  } else if (input.groupColumn() < 0) {
    error = "no grouping method: give mode or a \"Group\" column (" + catalog_.names() + ")";
    return false;
  }
  const cli::CsvOutputLayout output(input, catalog_, input.groupColumn() < 0 ? onlyMode : nullptr);
  std::vector<cli::TableSet*> sets;
  const std::vector<Share> shares = ShareOut(request, std::max(1, request.jobs));
  if (!tableSets(static_cast<int>(std::max<size_t>(1, shares.size())), sets, error)) return false;

  std::string header = output.headerRow(input.separator());
  header.pop_back();
  std::string problem;
  cli::SplitCsvRow(header, input.separator(), result.columns, problem);
  for (const std::string& note : notes) result.warnings += note + "\n";

  result.pieces.assign(shares.size(), {});
  std::vector<std::string> warnings(shares.size());
  std::vector<std::string> failures(shares.size());
  auto work = [&](size_t i) {
    try {
      GroupShare(request, shares[i], input, output, catalog_, *sets[i], result.pieces[i],
                 warnings[i]);
    } catch (const std::exception& failure) {
      failures[i] = failure.what();
    }
  };
  std::vector<std::thread> threads;
  for (size_t i = 1; i < shares.size(); ++i) threads.emplace_back(work, i);
  if (!shares.empty()) work(0);
  for (std::thread& thread : threads) thread.join();
  for (const std::string& failure : failures) {
    if (failure.empty()) continue;
    error = "grouping stopped: " + failure;
    return false;
  }
  for (const std::string& text : warnings) result.warnings += text;
  return true;
}

}  // namespace talvik::python
