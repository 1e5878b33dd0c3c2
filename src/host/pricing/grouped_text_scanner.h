// ScanGroupedTexts: the quick reading of a grouped record, for the texts a
// command prices once a record: it reads by hand what GroupedRecordReader
// reads with RapidJSON's event reader, to the same record, on the texts as
// they usually are (no escape in a string it passes, no deep nesting where
// it reads, JSON up to where it stops). A text it cannot be sure of it
// declines, and the reader reads it with RapidJSON instead.
#ifndef TALVIK_HOST_PRICING_GROUPED_TEXT_SCANNER_H_
#define TALVIK_HOST_PRICING_GROUPED_TEXT_SCANNER_H_

#include <string_view>

#include "host/pricing/grouped_record.h"
#include "host/pricing/wanted_items.h"

namespace talvik::host {

// Reads `request` and `response` into `record` (cleared beforehand) as
// GroupedRecordReader does; false when it declines them, `record` then
// holding what was read so far.
bool ScanGroupedTexts(std::string_view request, std::string_view response,
                      const WantedItems& wanted, GroupedRecord& record);

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_GROUPED_TEXT_SCANNER_H_
