/*
 * Parses the schema text into a local document, steps down to its modes and hands each well-formed
 * one to the caller's function.
 */
#include "host/tables/schema_modes.h"

namespace talvik::host {

// `name` and `mode` point into the local document: copy whatever must outlast this call.
bool ForEachSchemaMode(
    std::string_view schema,
    const std::function<void(std::string_view name, const rapidjson::Value& mode)>& each) {
  rapidjson::Document document;
  // Iterative parsing keeps deep nesting off the call stack.
  document.Parse<rapidjson::kParseIterativeFlag>(schema.data(), schema.size());
  if (document.HasParseError() || !document.IsObject()) return false;
  // Read through a const view: its iterators compare without ambiguity.
  const rapidjson::Value& root = document;
  auto spellEpisode = root.FindMember("SpellEpisode");
  if (spellEpisode == root.MemberEnd() || !spellEpisode->value.IsObject()) return false;
  auto list = spellEpisode->value.FindMember("Modes");
  if (list == spellEpisode->value.MemberEnd() || !list->value.IsArray()) return false;
  for (const auto& mode : list->value.GetArray()) {
    // A malformed entry is skipped, and the result is still true.
    if (!mode.IsObject()) continue;
    auto name = mode.FindMember("Name");
    if (name == mode.MemberEnd() || !name->value.IsString()) continue;
    each(std::string_view(name->value.GetString(), name->value.GetStringLength()), mode);
  }
  return true;
}

}  // namespace talvik::host
