// The data items of a schema document listed for people: each item once, with
// its description, the values it takes and the modes that use it (talvik
// schema --describe).
#ifndef TALVIK_HOST_EXPLAIN_ITEM_LISTING_H_
#define TALVIK_HOST_EXPLAIN_ITEM_LISTING_H_

#include <ostream>
#include <string>

#include "host/explain/field_values.h"

namespace talvik::host {

// One line per item: the name padded to a column, the description, the
// values of the list named after it in `values` and for "Id" those of an
// episode's, the modes in brackets. Nothing for a document that is not a
// schema.
void WriteItemListing(const std::string& schema, const FieldValues& values, std::ostream& out);

}  // namespace talvik::host

#endif  // TALVIK_HOST_EXPLAIN_ITEM_LISTING_H_
