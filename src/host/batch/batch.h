// A batch: a run of whole input lines that one worker groups in one go, and
// what grouping it gave. Batches never split a spell, so any worker can take any
// batch, and their results are written in sequence order.
#ifndef TALVIK_HOST_BATCH_BATCH_H_
#define TALVIK_HOST_BATCH_BATCH_H_

#include <cstdint>
#include <string>
#include <vector>

#include "host/batch/group_stats.h"

namespace talvik::host {

// A spell never takes more rows than this, so that a spell key repeated over a
// whole file cannot take the memory: the spell is split, with a warning.
inline constexpr size_t kMaxSpellRows = 10000;
// Longer input lines are written as error records rather than read.
inline constexpr size_t kMaxLineBytes = 8u << 20;
// A batch is cut here even inside a spell.
inline constexpr size_t kMaxBatchBytes = 32u << 20;

struct Batch {
  uint64_t sequence = 0;
  // Number of the first line of `text` in the input, counting from 1.
  uint64_t firstLine = 0;
  // Whole lines, each ending in '\n'. A line too long to keep stands here as an
  // empty line and is listed in `oversizedLines`.
  std::string text;
  std::vector<uint64_t> oversizedLines;
  // Warnings found while cutting the input, one per line, carried to the result.
  std::string warnings;
};

struct BatchResult {
  uint64_t sequence = 0;
  // The bytes to write, one output record per input record, in input order.
  std::string output;
  // One line of text per warning, each naming the input line it is about.
  std::string warnings;
  GroupStats stats;
  // What the work tallies beyond the stats, in a text form whose pieces sum
  // when joined (talvik compare's changes; see comparison_summary.h).
  std::string tally;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_BATCH_BATCH_H_
