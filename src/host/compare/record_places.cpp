/*
 * Splits the text of a batch into its record lines, each with its line number in the input, and
 * sniffs from such a line the grouping method it names.
 */
#include "host/compare/record_places.h"

#include <algorithm>

#include "host/batch/group_stats.h"
#include "host/batch/request_sniffer.h"

namespace talvik::host {

void FindRecordPlaces(const Batch& batch, std::vector<RecordPlace>& places) {
  places.clear();
  std::string_view rest = batch.text;
  // The number advances over blank lines too: with firstLine 10 and a blank second line, the
  // records are at 10 and 12.
  for (uint64_t number = batch.firstLine; !rest.empty(); ++number) {
    const size_t end = rest.find('\n');
    const std::string_view text = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    const bool oversized = std::find(batch.oversizedLines.begin(), batch.oversizedLines.end(),
                                     number) != batch.oversizedLines.end();
    // The groupers' rule: a blank line is no record.
    if (!oversized && text.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    places.push_back({number, text, oversized});
  }
}

std::string ModeOf(const RecordPlace& place, const ModeCatalog& catalog) {
  std::string group;
  // The text is a view into the batch with no terminator of its own, hence the copy for c_str.
  if (!place.oversized && SniffGroup(std::string(place.text).c_str(), group) &&
      catalog.find(group)) {
    return group;
  }
  return std::string(kUnknownModeName);
}

}  // namespace talvik::host
