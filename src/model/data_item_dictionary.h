// The data item dictionary: whether a published data item holds one string or a
// list of strings. Names outside it are private working items of the modes and
// never reach a response.
#ifndef TALVIK_MODEL_DATA_ITEM_DICTIONARY_H_
#define TALVIK_MODEL_DATA_ITEM_DICTIONARY_H_

#include <cstdint>
#include <string>

namespace talvik {

enum DataItemKind : int {
  kNotInDictionary = 0,
  kSingleItem = 1,
  kListItem = 2,
};

// Exact, case-sensitive lookup.
DataItemKind KindOf(const std::string& name);

// What writing an output item needs to know of its name, worked out once for a
// name looked up in every record of a response: its kind and its ItemNameHash.
struct OutputName {
  DataItemKind kind;
  uint32_t hash;
};

OutputName ResolveOutputName(const std::string& name);

}  // namespace talvik

#endif  // TALVIK_MODEL_DATA_ITEM_DICTIONARY_H_
