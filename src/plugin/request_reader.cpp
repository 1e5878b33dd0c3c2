#include "plugin/request_reader.h"

#include <rapidjson/document.h>

#include <string_view>

namespace talvik {

namespace {

using rapidjson::Value;

// The document's values are never freed one by one (the pool releases them all
// at once), so destroying a deeply nested document does not recurse.
static_assert(!rapidjson::Document::AllocatorType::kNeedFree,
              "destroying a document must not walk its values");

constexpr std::string_view kEpisodesPrefix = "Episodes";

std::string_view Text(const Value& value) {
  return std::string_view(value.GetString(), value.GetStringLength());
}

bool IsEpisodeArrayName(const Value& name) {
  return Text(name).substr(0, kEpisodesPrefix.size()) == kEpisodesPrefix;
}

// The string elements of an array, in order; other elements are skipped.
void AppendStrings(const Value& array, StringList& list) {
  for (const Value& element : array.GetArray()) {
    if (element.IsString()) list.emplace_back(Text(element));
  }
}

// A string member is a single item (the last of a repeated name wins), an
// array member a list item (a repeated name gathers all elements).
void ReadItem(const Value::Member& member, EpisodeRecord& record) {
  if (member.value.IsString()) {
    record.item(Text(member.name)).assign(Text(member.value));
  } else if (member.value.IsArray()) {
    AppendStrings(member.value, record.array(Text(member.name)));
  }
}

void ReadEpisodes(const Value& array, std::vector<EpisodeRecord>& episodes) {
  for (const Value& element : array.GetArray()) {
    if (!element.IsObject()) continue;
    EpisodeRecord& episode = episodes.emplace_back();
    for (const Value::Member& member : element.GetObject()) ReadItem(member, episode);
  }
}

void ReadSpell(const Value& object, SpellRecord& spell) {
  for (const Value::Member& member : object.GetObject()) {
    if (member.value.IsArray() && IsEpisodeArrayName(member.name)) {
      ReadEpisodes(member.value, spell.episodes);
    } else {
      ReadItem(member, spell);
    }
  }
}

void ReadNames(const Value& root, const char* key, StringList& names) {
  auto it = root.FindMember(key);
  if (it != root.MemberEnd() && it->value.IsArray()) AppendStrings(it->value, names);
}

}  // namespace

bool ReadRequest(const char* text, GroupingRequest& request, SpellRecord& spell) {
  rapidjson::Document document;
  document.Parse<rapidjson::kParseIterativeFlag>(text);
  if (document.HasParseError() || !document.IsObject()) return false;
  // Read through a const view: RapidJSON's comparison of non-const member
  // iterators is ambiguous in C++20, which clang warns about.
  const Value& root = document;
  auto group = root.FindMember("Group");
  if (group == root.MemberEnd()) return false;
  if (group->value.IsString()) request.method.assign(Text(group->value));

  auto spellMember = root.FindMember("Spell");
  if (spellMember != root.MemberEnd() && spellMember->value.IsObject()) {
    ReadSpell(spellMember->value, spell);
  }
  ReadNames(root, "ExtraSpellItems", request.extraSpellItems);
  ReadNames(root, "ExtraEpisodeItems", request.extraEpisodeItems);
  return true;
}

}  // namespace talvik
