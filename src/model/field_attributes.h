// The attributes a host uses to build data entry for a mode's input fields
// (required, default, uppercase, ...). Published in the schema, never read while
// grouping.
#ifndef TALVIK_MODEL_FIELD_ATTRIBUTES_H_
#define TALVIK_MODEL_FIELD_ATTRIBUTES_H_

#include <string>
#include <utility>
#include <vector>

namespace talvik {

// (attribute name, attribute value).
using FieldAttribute = std::pair<std::string, std::string>;
using FieldAttributes = std::vector<FieldAttribute>;

// The list to publish for an item of a mode: the mode's own list when it has one
// (it replaces the default entirely), else the default list, else null.
const FieldAttributes* AttributesFor(const std::string& mode, const std::string& item);

}  // namespace talvik

#endif  // TALVIK_MODEL_FIELD_ATTRIBUTES_H_
