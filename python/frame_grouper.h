// FrameGrouper: groups the rows of a data frame, written as CSV lines under a
// header, exactly as `talvik group --format csv --keep-columns none` groups a
// file of those lines.
// The caller hands in batches of whole spells as it writes them and takes the
// output back batch by batch in input order, while threads, each with its own
// prepared table set, group the batches in between. A frame gets a thread per
// batch up to the jobs it asks for, so a small frame never prepares more table
// sets than it has batches; the jobs a frame may ask for are bounded by the
// cores (MaxFrameJobs).
#ifndef TALVIK_PYTHON_FRAME_GROUPER_H_
#define TALVIK_PYTHON_FRAME_GROUPER_H_

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/batch/batch.h"
#include "host/csv/csv_input_layout.h"
#include "host/csv/csv_output_layout.h"
#include "host/tables/mode_catalog.h"
#include "host/tables/table_set.h"

namespace talvik::python {

// The output of one batch, split into cells by the thread that grouped it:
// row after row, `columns` cells each, their texts one after another.
struct OutputCells {
  size_t rows = 0;
  std::string text;
  std::vector<uint32_t> ends;  // where each cell's text ends in `text`
  // Per cell: equal to the cell above it in the batch (never on its first row).
  std::vector<bool> repeats;

  std::string_view cell(size_t index) const {
    const uint32_t begin = index == 0 ? 0 : ends[index - 1];
    return std::string_view(text).substr(begin, ends[index] - begin);
  }
};

struct FrameOptions {
  std::string mode;  // empty: the "Group" column names each spell's method
  std::string spellKey;
  std::string episodeKey;
  int64_t jobs = 1;
};

// Threads beyond the cores make nothing faster and each holds a table set of
// its own, so a frame may ask for at most this many per core.
inline constexpr int kFrameJobsPerCore = 4;
// The most jobs a frame may ask for in this process.
int64_t MaxFrameJobs();

class FrameGrouper {
 public:
  // `tables` is prepared; more sets of its folder are prepared for jobs.
  explicit FrameGrouper(host::TableSet& tables);
  ~FrameGrouper();
  FrameGrouper(const FrameGrouper&) = delete;
  FrameGrouper& operator=(const FrameGrouper&) = delete;

  const host::ModeCatalog& catalog() const { return catalog_; }
  // The table sets it holds: the one it was given and one for each further
  // thread a frame has needed (kept for the frames after it).
  size_t tableSets() const { return 1 + extra_.size(); }

  // Starts the threads for a frame with `header`; the output's column names
  // go to `columns`, and to `known` whether each input column is a key, the
  // method or a data item of the grouper (the others are passed on as they
  // are, as the command passes them, and are those it carries with
  // --keep-columns all). False, with `error` set, for a header or options the
  // command would refuse, or jobs outside 1 to MaxFrameJobs().
  bool start(const std::string& header, const FrameOptions& options,
             std::vector<std::string>& columns, std::vector<bool>& known, std::string& error);
  // Hands in the next batch: whole lines of whole spells, its firstLine set.
  // Starts another thread while the frame has fewer than its jobs.
  void submit(host::Batch&& batch);
  // No batch follows.
  void close();
  // The output of the next batch in input order. False when it is not
  // grouped yet (unless `wait`) or there is none left.
  bool next(OutputCells& cells, bool wait);
  // Ends the threads. False, with `error` set, when grouping stopped on a
  // failure; `warnings` gets the warnings, one per line.
  bool finish(std::string& warnings, std::string& error);
  // Abandons the frame: the threads end without grouping what is left.
  void stop();

 private:
  // A table set of a thread after the first, prepared by that thread when it
  // starts, so that the sets of several threads prepare side by side.
  struct ThreadTables {
    explicit ThreadTables(const std::string& directory) : tables(directory) {}
    host::TableSet tables;
    bool prepared = false;
  };

  void startThread();
  void work(host::TableSet& tables);

  host::TableSet& tables_;
  host::ModeCatalog catalog_;
  std::vector<std::unique_ptr<ThreadTables>> extra_;

  std::optional<host::CsvInputLayout> input_;
  std::optional<host::CsvOutputLayout> output_;
  std::string mode_;
  size_t jobs_ = 1;
  size_t columns_ = 0;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<uint64_t, host::Batch>> queue_;
  struct Result {
    OutputCells cells;
    std::string warnings;
    uint64_t unpaddedEpisodeIds = 0;
  };
  std::map<uint64_t, Result> results_;
  uint64_t submitted_ = 0;
  uint64_t delivered_ = 0;
  bool closed_ = false;
  bool stopping_ = false;
  std::string failure_;
  std::string warnings_;
  uint64_t unpaddedEpisodeIds_ = 0;  // of the results delivered
};

}  // namespace talvik::python

#endif  // TALVIK_PYTHON_FRAME_GROUPER_H_
