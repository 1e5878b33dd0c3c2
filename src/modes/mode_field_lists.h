// The four lists of data item names a grouping mode publishes: they decide what
// the response carries and what the schema describes.
#ifndef TALVIK_MODES_MODE_FIELD_LISTS_H_
#define TALVIK_MODES_MODE_FIELD_LISTS_H_

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "model/data_item_dictionary.h"
#include "model/records.h"

namespace talvik {

// An output field list with each name's kind in the data item dictionary and
// its hash, worked out once when the list is made rather than on every
// response.
class OutputFieldList {
 public:
  OutputFieldList() = default;
  // Implicit, so that a mode assigns its list of names.
  OutputFieldList(StringList names) : names_(std::move(names)) {
    resolved_.reserve(names_.size());
    for (const std::string& name : names_) resolved_.push_back(ResolveOutputName(name));
  }

  const StringList& names() const { return names_; }
  // One per name, in the same order.
  const std::vector<OutputName>& resolved() const { return resolved_; }

 private:
  StringList names_;
  std::vector<OutputName> resolved_;
};

struct ModeFieldLists {
  OutputFieldList outputSpell;
  OutputFieldList outputEpisode;
  StringList inputSpell;
  StringList inputEpisode;
};

// A field list from the names of model/item_names.h.
inline StringList ItemNames(std::initializer_list<std::string_view> names) {
  return StringList(names.begin(), names.end());
}

}  // namespace talvik

#endif  // TALVIK_MODES_MODE_FIELD_LISTS_H_
