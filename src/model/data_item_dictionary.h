// The data item dictionary: whether a published data item holds one string or a
// list of strings. Names outside it are private working items of the modes and
// never reach a response.
#ifndef TALVIK_MODEL_DATA_ITEM_DICTIONARY_H_
#define TALVIK_MODEL_DATA_ITEM_DICTIONARY_H_

#include <string>

namespace talvik {

enum DataItemKind : int {
  kNotInDictionary = 0,
  kSingleItem = 1,
  kListItem = 2,
};

// Exact, case-sensitive lookup.
DataItemKind KindOf(const std::string& name);

}  // namespace talvik

#endif  // TALVIK_MODEL_DATA_ITEM_DICTIONARY_H_
