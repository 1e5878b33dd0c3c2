// Episode Ids that lost their leading zero. Episodes are numbered 01, 02, ...
// in their spell (NumberedEpisodeId), and APC takes no other Id; a reader
// that takes an Id column for numbers (pandas' read_csv, a spreadsheet) makes
// "1" of "01", and a whole extract then groups to errors. The CSV grouper
// counts such episodes (GroupStats::unpaddedEpisodeIds), and whoever reports
// the run warns once, with the fix.
#ifndef TALVIK_HOST_CSV_UNPADDED_EPISODE_ID_H_
#define TALVIK_HOST_CSV_UNPADDED_EPISODE_ID_H_

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

namespace talvik::host {

// Whether `error`, an element of an episode's "Errors", finds the Id invalid
// for want of nothing but its leading zero: an episode number written
// otherwise than NumberedEpisodeId writes it ("1", not "10" or "01").
bool IsUnpaddedEpisodeId(const rapidjson::Value& error);

// The warning for `records` records whose episode Id is so, naming the fix.
std::string UnpaddedEpisodeIdWarning(uint64_t records);

}  // namespace talvik::host

#endif  // TALVIK_HOST_CSV_UNPADDED_EPISODE_ID_H_
