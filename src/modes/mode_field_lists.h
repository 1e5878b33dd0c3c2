// The four lists of data item names a grouping mode publishes: they decide what
// the response carries and what the schema describes.
#ifndef TALVIK_MODES_MODE_FIELD_LISTS_H_
#define TALVIK_MODES_MODE_FIELD_LISTS_H_

#include <initializer_list>
#include <string_view>

#include "model/records.h"

namespace talvik {

struct ModeFieldLists {
  StringList outputSpell;
  StringList outputEpisode;
  StringList inputSpell;
  StringList inputEpisode;
};

// A field list from the names of model/item_names.h.
inline StringList ItemNames(std::initializer_list<std::string_view> names) {
  return StringList(names.begin(), names.end());
}

}  // namespace talvik

#endif  // TALVIK_MODES_MODE_FIELD_LISTS_H_
