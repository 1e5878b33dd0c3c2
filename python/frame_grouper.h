// FrameGrouper: groups the rows of a data frame, written as CSV lines under a
// header, exactly as `talvik group --format csv --keep-columns none` groups a
// file of those lines.
// The caller hands in batches of whole spells as it reads their cells and
// takes the output back batch by batch in input order, while threads, each
// with its own prepared table set, write the batches as CSV lines, group them
// and split the output into columns of codes in between. A frame gets a thread per
// batch up to the jobs it asks for, so a small frame never prepares more table
// sets than it has batches; the jobs a frame may ask for are bounded by the
// cores (MaxFrameJobs). Given a tariff set, each thread prices the spells it
// groups as `talvik group --format csv --tariffs` prices them, so that the
// price cells are made beside the others.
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

#include "host/csv/csv_input_layout.h"
#include "host/csv/csv_output_layout.h"
#include "host/pricing/tariff_set.h"
#include "host/tables/mode_catalog.h"
#include "host/tables/table_set.h"
#include "input_rows.h"
#include "output_codes.h"

namespace talvik::python {

struct FrameOptions {
  std::string mode;  // empty: the "Group" column names each spell's method
  std::string spellKey;
  std::string episodeKey;
  int64_t jobs = 1;
};

// Rows go to the threads in batches of about this many, each ended with its
// last spell: small enough that the output flows back while the rest is
// grouped.
inline constexpr size_t kFrameBatchRows = 4096;

// Threads beyond the cores make nothing faster and each holds a table set of
// its own, so a frame may ask for at most this many per core.
inline constexpr int kFrameJobsPerCore = 4;
// The most jobs a frame may ask for in this process.
int64_t MaxFrameJobs();

class FrameGrouper {
 public:
  // `tables` is prepared; more sets of its folder are prepared for jobs.
  // With `tariffs` (outliving the grouper), every spell is priced on the
  // date in the frame's column `dateColumn` (empty: the set's one period).
  explicit FrameGrouper(host::TableSet& tables, const host::TariffSet* tariffs = nullptr,
                        std::string dateColumn = {});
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
  // command would refuse, jobs outside 1 to MaxFrameJobs(), or a frame
  // without the date column pricing reads.
  bool start(const std::string& header, const FrameOptions& options,
             std::vector<std::string>& columns, std::vector<bool>& known, std::string& error);
  // Rows for the batch from `firstLine` on, with the header's columns: the
  // memory of a batch already grouped, when there is one, so that batches
  // after the first fault no memory in.
  InputRows emptyRows(uint64_t firstLine);
  // Hands in the next batch: the rows of whole spells. Starts another thread
  // while the frame has fewer than its jobs.
  void submit(InputRows&& rows);
  // No batch follows.
  void close();
  // The output of the next batch in input order. False when it is not
  // grouped yet (unless `wait`) or there is none left.
  bool next(OutputCodes& codes, bool wait);
  // Gives the memory of a batch's output taken back with next() to the
  // threads, for a later batch.
  void reuse(OutputCodes&& codes);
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

  // How many batches' memory of each kind is kept: enough for the threads and
  // the batches waiting for them.
  size_t spares() const { return jobs_ + 2; }
  void startThread();
  void work(host::TableSet& tables);

  host::TableSet& tables_;
  const host::TariffSet* const tariffs_;
  const std::string dateColumn_;
  host::ModeCatalog catalog_;
  std::vector<std::unique_ptr<ThreadTables>> extra_;

  std::optional<host::CsvInputLayout> input_;
  std::optional<host::CsvOutputLayout> output_;
  std::string mode_;
  size_t jobs_ = 1;
  size_t columns_ = 0;
  int dateIndex_ = -1;  // the date column's place in the header
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<uint64_t, InputRows>> queue_;
  struct Result {
    OutputCodes codes;
    std::string warnings;
    uint64_t unpaddedEpisodeIds = 0;
  };
  std::map<uint64_t, Result> results_;
  // The memory of batches done with, for later ones (a few of each).
  std::vector<InputRows> spareRows_;
  std::vector<OutputCodes> spareCodes_;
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
