#include "host/explain/item_listing.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <iomanip>
#include <vector>

#include "model/data_item_descriptions.h"

namespace talvik::host {

void WriteItemListing(const std::string& schema, std::ostream& out) {
  rapidjson::Document document;
  document.Parse(schema.data(), schema.size());
  struct Item {
    std::string name;
    std::string modes;
  };
  std::vector<Item> items;
  const char* const kLists[] = {"InputSpellFields", "InputEpisodeFields", "OutputSpellFields",
                                "OutputEpisodeFields"};
  if (!document.IsObject() || !document.HasMember("SpellEpisode")) return;
  for (const auto& mode : document["SpellEpisode"]["Modes"].GetArray()) {
    const std::string modeName = mode["Name"].GetString();
    for (const char* list : kLists) {
      for (const auto& field : mode[list].GetArray()) {
        const std::string name = field["Name"].GetString();
        auto it = std::find_if(items.begin(), items.end(),
                               [&](const Item& item) { return item.name == name; });
        if (it == items.end()) it = items.insert(items.end(), {name, ""});
        if (it->modes.find(modeName) == std::string::npos) {
          it->modes += (it->modes.empty() ? "" : ", ") + modeName;
        }
      }
    }
  }
  size_t width = 0;
  for (const Item& item : items) width = std::max(width, item.name.size());
  for (const Item& item : items) {
    out << std::left << std::setw(static_cast<int>(width) + 2) << item.name
        << DescribeItem(item.name) << " (" << item.modes << ")\n";
  }
}

}  // namespace talvik::host
