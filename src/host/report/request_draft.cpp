/*
 * Builds a one-episode request from default values and writes it as JSON. Defaults fills only
 * single items; callers then change items, lists and extraItems directly, and text writes whatever
 * they hold without checking it against the method.
 */
#include "host/report/request_draft.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace talvik::host {

namespace {

// Passes the length, so a value with a zero byte in it is not cut short.
void Text(rapidjson::Writer<rapidjson::StringBuffer>& writer, const std::string& text) {
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

}  // namespace

RequestDraft RequestDraft::Defaults(const std::string& mode, const ModeInputs& inputs) {
  RequestDraft draft;
  draft.mode = mode;
  const EpisodeInputs* own = inputs.find(mode);
  if (own == nullptr) return draft;
  for (const std::string& item : own->items) {
    // text writes the Id itself, and a list left out here stays absent until a caller fills it.
    if (item == "Id" || own->lists.contains(item)) continue;
    auto given = own->defaults.find(item);
    if (given != own->defaults.end()) {
      draft.items[item] = given->second;
      continue;
    }
    // An item this method gives no default for may have one in another.
    for (const auto& [name, other] : inputs.modes()) {
      // The first method in the order of modes() that has a default wins; with none anywhere, the
      // item is left out of the request.
      if (auto borrowed = other.defaults.find(item); borrowed != other.defaults.end()) {
        draft.items[item] = borrowed->second;
        break;
      }
    }
  }
  return draft;
}

std::string RequestDraft::text(const std::string& id) const {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("Group");
  Text(writer, mode);
  writer.Key("Spell");
  writer.StartObject();
  writer.Key("Id");
  Text(writer, id);
  writer.Key("Episodes");
  writer.StartArray();
  writer.StartObject();
  writer.Key("Id");
  writer.String("01");
  for (const auto& [name, value] : items) {
    Text(writer, name);
    Text(writer, value);
  }
  for (const auto& [name, values] : lists) {
    Text(writer, name);
    writer.StartArray();
    for (const std::string& value : values) Text(writer, value);
    writer.EndArray();
  }
  writer.EndObject();
  writer.EndArray();
  writer.EndObject();
  // Stands beside Spell, not inside the episode, and is left out when nothing extra is asked for.
  if (!extraItems.empty()) {
    writer.Key("ExtraEpisodeItems");
    writer.StartArray();
    for (const std::string& item : extraItems) Text(writer, item);
    writer.EndArray();
  }
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace talvik::host
