// Words for people about the data items: one short description per published
// item, shown as a field's label or tooltip and by `talvik schema --describe`.
#ifndef TALVIK_MODEL_DATA_ITEM_DESCRIPTIONS_H_
#define TALVIK_MODEL_DATA_ITEM_DESCRIPTIONS_H_

#include <string_view>
#include <utility>
#include <vector>

namespace talvik {

// The description of an item of the response or request (including "Errors"),
// or an empty text for a name that has none.
std::string_view DescribeItem(std::string_view name);

// Every described item with its description, in the order they are listed.
const std::vector<std::pair<std::string_view, std::string_view>>& ItemDescriptions();

}  // namespace talvik

#endif  // TALVIK_MODEL_DATA_ITEM_DESCRIPTIONS_H_
