/*
 * Turns a schema document into one text line per data item. A first pass over the modes and their
 * four field lists gathers the items in the order they are first met, with the modes that use
 * them; only then is the widest name known, and a second pass writes the lines.
 */
#include "host/explain/item_listing.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <iomanip>
#include <vector>

#include "host/csv/csv_input_layout.h"
#include "model/data_item_descriptions.h"
#include "model/item_names.h"

namespace talvik::host {

void WriteItemListing(const std::string& schema, const FieldValues& values, std::ostream& out) {
  rapidjson::Document document;
  document.Parse(schema.data(), schema.size());
  struct Item {
    std::string name;
    std::string modes;
  };
  std::vector<Item> items;
  const char* const kLists[] = {"InputSpellFields", "InputEpisodeFields", "OutputSpellFields",
                                "OutputEpisodeFields"};
  // A text that does not parse leaves the document null, so it also ends here with nothing
  // written. Past this check the shape is taken for granted: each mode must have its name and all
  // four lists.
  if (!document.IsObject() || !document.HasMember("SpellEpisode")) return;
  for (const auto& mode : document["SpellEpisode"]["Modes"].GetArray()) {
    const std::string modeName = mode["Name"].GetString();
    for (const char* list : kLists) {
      for (const auto& field : mode[list].GetArray()) {
        const std::string name = field["Name"].GetString();
        auto it = std::find_if(items.begin(), items.end(),
                               [&](const Item& item) { return item.name == name; });
        // Inserting may move the vector's storage, so the iterator is taken anew from insert.
        if (it == items.end()) it = items.insert(items.end(), {name, ""});
        if (it->modes.find(modeName) == std::string::npos) {
          it->modes += (it->modes.empty() ? "" : ", ") + modeName;
        }
      }
    }
  }
  // The longest name plus two spaces sets the column: with a longest name of 10 characters,
  // descriptions start after 12.
  size_t width = 0;
  for (const Item& item : items) width = std::max(width, item.name.size());
  for (const Item& item : items) {
    // The width holds for the name alone, but left alignment stays set on the caller's stream.
    out << std::left << std::setw(static_cast<int>(width) + 2) << item.name
        << DescribeItem(item.name);
    if (const std::string taken = values.describe(item.name); !taken.empty()) {
      out << "; values " << taken;
    }
    if (item.name == items::kId.text()) {
      // What a mode that checks episode Ids takes, as a CSV without them is
      // numbered: "1" is no episode's.
      out << "; an episode's, where its mode checks it, its number in the spell with the "
             "leading zero: "
          << NumberedEpisodeId(1) << ", " << NumberedEpisodeId(2) << ", ...";
    }
    out << " (" << item.modes << ")\n";
  }
}

}  // namespace talvik::host
