// FrameGrouper: groups the rows of a data frame, written as CSV lines under a
// header, exactly as `talvik group --format csv` groups a file of those lines,
// and spreads the rows over several threads, each with its own prepared table
// set, cutting only between spells.
#ifndef TALVIK_PYTHON_FRAME_GROUPER_H_
#define TALVIK_PYTHON_FRAME_GROUPER_H_

#include <memory>
#include <string>
#include <vector>

#include "cli/mode_catalog.h"
#include "cli/table_set.h"

namespace talvik::python {

struct FrameRequest {
  std::string header;              // the CSV header line
  std::vector<std::string> lines;  // one CSV line per row, without line breaks
  // Rows where a spell ends before them (the first is implied), so that the
  // rows can be shared out between threads without reading them again.
  std::vector<size_t> spellStarts;
  std::string mode;  // empty: the "Group" column names each spell's method
  std::string spellKey;
  std::string episodeKey;
  int jobs = 1;
};

struct FrameResult {
  std::vector<std::string> columns;
  // The CSV lines of the output, one per input row, in pieces in row order.
  std::vector<std::string> pieces;
  std::string warnings;  // one per line
};

class FrameGrouper {
 public:
  // `tables` is prepared; more sets of its folder are prepared for jobs.
  explicit FrameGrouper(cli::TableSet& tables);

  const cli::ModeCatalog& catalog() const { return catalog_; }
  // False, with `error` set, for a request that cannot be grouped at all (a
  // header the command would refuse); nothing is grouped then.
  bool group(const FrameRequest& request, FrameResult& result, std::string& error);

 private:
  // The table set for each of `jobs` threads; false when one did not prepare.
  bool tableSets(int jobs, std::vector<cli::TableSet*>& sets, std::string& error);

  cli::TableSet& tables_;
  cli::ModeCatalog catalog_;
  std::vector<std::unique_ptr<cli::TableSet>> extra_;
};

}  // namespace talvik::python

#endif  // TALVIK_PYTHON_FRAME_GROUPER_H_
