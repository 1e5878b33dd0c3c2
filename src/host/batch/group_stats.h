// GroupStats: what a run of `talvik group` read and what grouping made of it,
// counted per grouping method for the summary and the exit status.
#ifndef TALVIK_HOST_BATCH_GROUP_STATS_H_
#define TALVIK_HOST_BATCH_GROUP_STATS_H_

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>

namespace talvik::host {

// Spells whose method no mode answers to are counted under this name, so a
// file full of misspelt methods cannot grow the table without bound.
inline constexpr std::string_view kUnknownModeName = "(unknown)";

struct ModeCounts {
  uint64_t records = 0;     // input records (lines or rows) of these spells
  uint64_t spells = 0;      // requests made
  uint64_t successful = 0;  // responses with "Success": true
  uint64_t withErrors = 0;  // responses with "Success": false

  void add(const ModeCounts& other);
};

struct GroupStats {
  uint64_t records = 0;  // input records read (blank lines are none)
  // Records written as error records: unreadable, naming no known method, or
  // ones the grouper failed on.
  uint64_t errorRecords = 0;
  uint64_t warnings = 0;
  // Grouped records whose episode Id is invalid for want of its leading zero
  // (unpadded_episode_id.h), warned of once for the run.
  uint64_t unpaddedEpisodeIds = 0;
  std::map<std::string, ModeCounts, std::less<>> modes;

  ModeCounts& mode(std::string_view name);
  void add(const GroupStats& other);
  ModeCounts total() const;

  // A compact text form, for passing counts between processes.
  std::string encode() const;
  // False when `text` is not what encode writes.
  bool decode(std::string_view text);
};

// 1234567 as "1,234,567".
std::string WithThousands(uint64_t value);

}  // namespace talvik::host

#endif  // TALVIK_HOST_BATCH_GROUP_STATS_H_
