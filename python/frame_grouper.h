// FrameGrouper: groups the rows of a data frame, written as CSV lines under a
// header, exactly as `talvik group --format csv` groups a file of those lines.
// The caller hands in batches of whole spells as it writes them and takes the
// output back batch by batch in input order, while threads, each with its own
// prepared table set, group the batches in between.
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
#include <thread>
#include <vector>

#include "cli/batch.h"
#include "cli/csv_input_layout.h"
#include "cli/csv_output_layout.h"
#include "cli/mode_catalog.h"
#include "cli/table_set.h"

namespace talvik::python {

struct FrameOptions {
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

  // Starts the threads for a frame with `header`; the output's column names
  // go to `columns`. False, with `error` set, for a header or options the
  // command would refuse.
  bool start(const std::string& header, const FrameOptions& options,
             std::vector<std::string>& columns, std::string& error);
  // Hands in the next batch: whole lines of whole spells, its firstLine set.
  void submit(cli::Batch&& batch);
  // No batch follows.
  void close();
  // The output lines of the next batch in input order, each ending in '\n'.
  // False when it is not grouped yet (unless `wait`) or there is none left.
  bool next(std::string& piece, bool wait);
  // Ends the threads. False, with `error` set, when grouping stopped on a
  // failure; `warnings` gets the warnings, one per line.
  bool finish(std::string& warnings, std::string& error);
  // Abandons the frame: the threads end without grouping what is left.
  void stop();

 private:
  bool tableSets(size_t jobs, std::string& error);
  void work(cli::TableSet& tables);

  cli::TableSet& tables_;
  cli::ModeCatalog catalog_;
  std::vector<std::unique_ptr<cli::TableSet>> extra_;

  std::optional<cli::CsvInputLayout> input_;
  std::optional<cli::CsvOutputLayout> output_;
  std::string mode_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<uint64_t, cli::Batch>> queue_;
  std::map<uint64_t, cli::BatchResult> results_;
  uint64_t submitted_ = 0;
  uint64_t delivered_ = 0;
  bool closed_ = false;
  bool stopping_ = false;
  std::string failure_;
  std::string warnings_;
};

}  // namespace talvik::python

#endif  // TALVIK_PYTHON_FRAME_GROUPER_H_
