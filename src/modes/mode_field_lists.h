// The four lists of data item names a grouping mode publishes: they decide what
// the response carries and what the schema describes.
#ifndef TALVIK_MODES_MODE_FIELD_LISTS_H_
#define TALVIK_MODES_MODE_FIELD_LISTS_H_

#include "model/records.h"

namespace talvik {

struct ModeFieldLists {
  StringList outputSpell;
  StringList outputEpisode;
  StringList inputSpell;
  StringList inputEpisode;
};

}  // namespace talvik

#endif  // TALVIK_MODES_MODE_FIELD_LISTS_H_
