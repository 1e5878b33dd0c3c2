// FrameGrouper: groups the rows of a data frame, written as CSV lines under a
// header, exactly as `talvik group --format csv` groups a file of those lines.
// The rows are shared out between threads, each with its own prepared table
// set, cut only between spells; the output comes back piece by piece in row
// order while the threads go on, so that the caller turns it into its own
// values in the meantime.
#ifndef TALVIK_PYTHON_FRAME_GROUPER_H_
#define TALVIK_PYTHON_FRAME_GROUPER_H_

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/csv_input_layout.h"
#include "cli/csv_output_layout.h"
#include "cli/mode_catalog.h"
#include "cli/table_set.h"

namespace talvik::python {

struct FrameRequest {
  std::string header;              // the CSV header line
  std::vector<std::string> lines;  // one CSV line per row, without line breaks
  // Rows where a spell ends before them (the first is implied), so that the
  // rows can be shared out without reading them again.
  std::vector<size_t> spellStarts;
  std::string mode;  // empty: the "Group" column names each spell's method
  std::string spellKey;
  std::string episodeKey;
  int jobs = 1;
};

class FrameGrouper {
 public:
  // `tables` is prepared; more sets of its folder are prepared for jobs.
  explicit FrameGrouper(cli::TableSet& tables);
  ~FrameGrouper();
  FrameGrouper(const FrameGrouper&) = delete;
  FrameGrouper& operator=(const FrameGrouper&) = delete;

  const cli::ModeCatalog& catalog() const { return catalog_; }

  // Starts grouping `request`, which must stay as it is until finish(); the
  // output's column names go to `columns`. False, with `error` set, for a
  // request that cannot be grouped at all; nothing is grouped then.
  bool start(const FrameRequest& request, std::vector<std::string>& columns, std::string& error);
  // The next output lines in row order, each ending in '\n'; false at the end.
  // Waits for the threads.
  bool next(std::string& piece);
  // Waits for the threads to end. False, with `error` set, when grouping
  // stopped on a failure; `warnings` gets the warnings, one per line.
  bool finish(std::string& warnings, std::string& error);
  // Abandons the grouping started, when its output is no longer wanted.
  void stop();

 private:
  // One thread's run of rows and what it has grouped of them.
  struct Lane {
    size_t begin = 0;
    size_t end = 0;
    cli::TableSet* tables = nullptr;
    std::deque<std::string> ready;
    bool done = false;
    std::string warnings;
    std::string failure;
  };

  // The table set for each of `jobs` threads; false when one did not prepare.
  bool tableSets(size_t jobs, std::string& error);
  void run(Lane& lane);
  void groupLane(Lane& lane);

  cli::TableSet& tables_;
  cli::ModeCatalog catalog_;
  std::vector<std::unique_ptr<cli::TableSet>> extra_;

  const FrameRequest* request_ = nullptr;
  std::optional<cli::CsvInputLayout> input_;
  std::optional<cli::CsvOutputLayout> output_;
  std::deque<Lane> lanes_;
  size_t current_ = 0;  // the lane next() reads from
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::string notes_;
};

}  // namespace talvik::python

#endif  // TALVIK_PYTHON_FRAME_GROUPER_H_
