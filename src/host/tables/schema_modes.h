// ForEachSchemaMode: the walk of a schema document, as the plug-in writes it,
// to each grouping method's object ("SpellEpisode" -> "Modes" -> each with a
// string "Name"), shared by the readers that take what they need of a mode.
#ifndef TALVIK_HOST_TABLES_SCHEMA_MODES_H_
#define TALVIK_HOST_TABLES_SCHEMA_MODES_H_

#include <rapidjson/document.h>

#include <functional>
#include <string_view>

namespace talvik::host {

// Calls `each` with every mode's name and object, in the document's order;
// false, calling it for none, when `schema` is not such a document.
bool ForEachSchemaMode(
    std::string_view schema,
    const std::function<void(std::string_view name, const rapidjson::Value& mode)>& each);

}  // namespace talvik::host

#endif  // TALVIK_HOST_TABLES_SCHEMA_MODES_H_
