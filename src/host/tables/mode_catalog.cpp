/*
 * Reads each mode's name, item names and episode maximum out of a schema document into a list that
 * lookups scan in order.
 */
#include "host/tables/mode_catalog.h"

#include <rapidjson/document.h>

#include "host/tables/schema_modes.h"

namespace talvik::host {

namespace {

void ReadFields(const rapidjson::Value& mode, const char* key, std::vector<std::string>& names) {
  auto it = mode.FindMember(key);
  // A missing or non-array member adds no names and is no error, so a mode may omit any of the
  // three lists.
  if (it == mode.MemberEnd() || !it->value.IsArray()) return;
  for (const auto& field : it->value.GetArray()) {
    if (!field.IsObject()) continue;
    auto name = field.FindMember("Name");
    if (name == field.MemberEnd() || !name->value.IsString()) continue;
    std::string text(name->value.GetString(), name->value.GetStringLength());
    if (text == "Id" || text == "Errors") continue;
    names.push_back(std::move(text));
  }
}

}  // namespace

bool ModeCatalog::parse(std::string_view schema) {
  // Cleared before reading, so the old modes are gone even when the new text is refused, and
  // pointers that find() gave out earlier end with them.
  modes_.clear();
  return ForEachSchemaMode(schema, [&](std::string_view name, const rapidjson::Value& mode) {
    ModeFields fields;
    fields.name = name;
    ReadFields(mode, "OutputSpellFields", fields.spellOutput);
    ReadFields(mode, "OutputEpisodeFields", fields.episodeOutput);
    ReadFields(mode, "InputEpisodeFields", fields.episodeInput);
    // Without an integer here the mode keeps a maximum of 0.
    if (auto most = mode.FindMember("MaxEpisodes");
        most != mode.MemberEnd() && most->value.IsInt()) {
      fields.maxEpisodes = most->value.GetInt();
    }
    modes_.push_back(std::move(fields));
  });
}

const ModeFields* ModeCatalog::find(std::string_view name) const {
  for (const ModeFields& mode : modes_) {
    if (mode.name == name) return &mode;
  }
  return nullptr;
}

std::string ModeCatalog::names() const {
  std::string text;
  for (const ModeFields& mode : modes_) {
    if (!text.empty()) text += ", ";
    text += mode.name;
  }
  return text;
}

}  // namespace talvik::host
