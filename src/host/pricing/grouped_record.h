// GroupedRecord: what pricing reads of one grouped record. From the request:
// its grouping method and the items a tariff set asks about (the setting
// rules', the provider, the activity date) as its first episode gives them;
// from the response: the outcome of the spell and of each episode.
// GroupedRecordReader reads both texts, keeps only those items and stops as
// soon as it has them, because it runs once for every record a command
// groups.
#ifndef TALVIK_HOST_PRICING_GROUPED_RECORD_H_
#define TALVIK_HOST_PRICING_GROUPED_RECORD_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/pricing/pricing_request.h"
#include "host/pricing/wanted_items.h"

namespace talvik::host {

struct GroupedEpisode {
  bool success = false;
  std::string hrg;
  std::optional<std::string> criticalCareDays;  // "Calc_CC_Days" (ACC)
  std::vector<std::string> unbundled;           // "UnbundledHRG" (NAC)
};

struct GroupedRecord {
  using Items = std::vector<std::pair<std::string, std::string>>;

  std::string problem;  // why the texts could not be read; empty when they could
  std::string mode;     // the request's "Group"
  bool success = false;
  std::string hrg;                  // the spell's (APC)
  std::optional<std::string> stay;  // the spell's stay item (APC), see pricing_request.h
  // Where the response holds that item, when the quick scan saw it (the host
  // that asked for it takes it out again); else none, and FindStayItem says.
  std::optional<StayItemPlace> stayPlace;
  std::vector<std::string> unbundled;    // the spell's "UnbundledHRG" (APC)
  std::vector<GroupedEpisode> episodes;  // the response's, not read for APC
  Items responseItems;                   // the wanted members of the response's spell
  Items requestItems;                    // the wanted members of the request's first episode

  // A wanted item as the response's spell gives it, else as the request's
  // first episode does; null when neither has it.
  const std::string* item(std::string_view name) const;
  // Keeps `value` as the item `name` of `items`, unless they have it already:
  // the first of a name counts, as the grouper reads it.
  static void keep(Items& items, std::string_view name, std::string_view value);
};

class GroupedRecordReader {
 public:
  // `wanted`: the items to keep of the response's spell and of the request's
  // first episode.
  explicit GroupedRecordReader(const std::vector<std::string>& wanted);

  // Reads `request` and the `response` grouped from it into `record`, reusing
  // its storage. `record.problem` says what could not be read. One call at a
  // time: the texts are read in a copy the reader keeps. Texts as they
  // usually are are scanned by hand (grouped_text_scanner.h), the others
  // read as readThoroughly() reads them, to the same record.
  void read(std::string_view request, std::string_view response, GroupedRecord& record);
  // The same with RapidJSON's event reader alone, whatever the texts.
  void readThoroughly(std::string_view request, std::string_view response, GroupedRecord& record);

 private:
  WantedItems wanted_;
  std::string text_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_GROUPED_RECORD_H_
