/*
 * Reads the schema document into sets of item names per mode and folds what a request check needs
 * into one bit mask per name. parse fills the sets first and computes the mask from them; find and
 * the mask lookup then only read. The masks lie in a hash table searched slot after slot, which
 * comes to an end because set keeps half of the slots free.
 */
#include "host/report/mode_inputs.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>

#include "host/tables/schema_modes.h"
#include "model/text_hash.h"

namespace talvik::host {

namespace {

// Flags are read as text: a JSON true or "TRUE" counts as not set.
bool IsTrue(const rapidjson::Value& field, const char* key) {
  auto it = field.FindMember(key);
  return it != field.MemberEnd() && it->value.IsString() &&
         std::string_view(it->value.GetString(), it->value.GetStringLength()) == "true";
}

// "CC_Start_Date", "DISDATE": the names dates go by.
bool NamedAsDate(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view end = name.substr(name.size() - 4);
  for (size_t i = 0; i < 4; ++i) {
    if (std::tolower(static_cast<unsigned char>(end[i])) != "date"[i]) return false;
  }
  return true;
}

}  // namespace

size_t ItemKinds::slotOf(std::string_view name) const {
  // Needs a table with slots, as a size of 0 would give a mask of all ones. With 16 slots the mask
  // is 15: a hash of 37 starts at slot 5, and a search past slot 15 goes on at 0.
  const size_t mask = slots_.size() - 1;
  size_t slot = static_cast<size_t>(HashText(name)) & mask;
  while (!slots_[slot].name.empty() && slots_[slot].name != name) slot = (slot + 1) & mask;
  return slot;
}

void ItemKinds::set(const std::string& name, uint8_t kind) {
  if (name.empty()) return;
  // Grown before the lookup, so that a free slot is left to end it: a ninth name in 16 slots gives
  // 18 > 16 and a table of 32. The kept names are placed anew, as their slots depend on the size.
  if (2 * (used_ + 1) > slots_.size()) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(16, 2 * old.size()), Slot());
    used_ = 0;
    for (Slot& kept : old) {
      if (!kept.name.empty()) set(kept.name, kept.kind);
    }
  }
  Slot& slot = slots_[slotOf(name)];
  if (slot.name.empty()) {
    slot.name = name;
    ++used_;
  }
  slot.kind = kind;
}

uint8_t ItemKinds::of(std::string_view name) const {
  // A name not in the table ends at a free slot, whose kind is 0; only a table without slots needs
  // its own answer.
  if (slots_.empty()) return 0;
  return slots_[slotOf(name)].kind;
}

bool ModeInputs::parse(std::string_view schema) {
  modes_.clear();
  return ForEachSchemaMode(schema, [&](std::string_view name, const rapidjson::Value& mode) {
    auto fields = mode.FindMember("InputEpisodeFields");
    if (fields == mode.MemberEnd() || !fields->value.IsArray()) return;
    EpisodeInputs& inputs = modes_[std::string(name)];
    for (const auto& field : fields->value.GetArray()) {
      if (!field.IsObject()) continue;
      auto item = field.FindMember("Name");
      if (item == field.MemberEnd() || !item->value.IsString()) continue;
      const std::string text(item->value.GetString(), item->value.GetStringLength());
      inputs.items.insert(text);
      if (auto type = field.FindMember("Type");
          type != field.MemberEnd() && type->value.IsString() &&
          std::string_view(type->value.GetString()) == "stringarray") {
        inputs.lists.insert(text);
      }
      if (auto given = field.FindMember("default");
          given != field.MemberEnd() && given->value.IsString()) {
        inputs.defaults.emplace(text, given->value.GetString());
      }
      if (IsTrue(field, "uppercase")) inputs.codeLists.insert(text);
      if (IsTrue(field, "required")) inputs.required.insert(text);
      if (IsTrue(field, "date") || NamedAsDate(text)) inputs.dates.insert(text);
      // Taken from the sets because set overwrites: a name listed twice keeps the marks of both
      // entries. A plain date gets 1 | 4 = 5.
      inputs.kinds.set(text, static_cast<uint8_t>(
                                 kReadItem | (inputs.codeLists.contains(text) ? kCodeListItem : 0) |
                                 (inputs.dates.contains(text) ? kDateItem : 0)));
    }
  });
}

const EpisodeInputs* ModeInputs::find(std::string_view mode) const {
  auto it = modes_.find(mode);
  return it == modes_.end() ? nullptr : &it->second;
}

}  // namespace talvik::host
