/*
 * Looks up, reads and writes the named texts and lists of one episode record. The find calls hand
 * out a pointer into the record's own table, and the value readers build on them, so neither adds
 * an entry. Writing goes through item and array, which create an empty entry for an absent name;
 * setItem then overwrites it, while insertItem leaves a present value alone.
 */
#include "model/records.h"

#include <utility>

namespace talvik {

namespace {
// Lives as long as the program, so itemOrEmpty can return a reference to it.
const std::string kEmptyText;
}  // namespace

const std::string* EpisodeRecord::findItem(std::string_view name) const {
  auto it = items.find(name);
  return it == items.end() ? nullptr : &it->second;
}

std::string* EpisodeRecord::findItem(std::string_view name) {
  auto it = items.find(name);
  return it == items.end() ? nullptr : &it->second;
}

const StringList* EpisodeRecord::findArray(std::string_view name) const {
  auto it = arrays.find(name);
  return it == arrays.end() ? nullptr : &it->second;
}

StringList* EpisodeRecord::findArray(std::string_view name) {
  auto it = arrays.find(name);
  return it == arrays.end() ? nullptr : &it->second;
}

const std::string& EpisodeRecord::itemOrEmpty(std::string_view name) const {
  const std::string* value = findItem(name);
  return value ? *value : kEmptyText;
}

bool EpisodeRecord::hasValue(std::string_view name) const {
  const std::string* value = findItem(name);
  return value && !value->empty();
}

std::string& EpisodeRecord::item(std::string_view name) { return items[name]; }

StringList& EpisodeRecord::array(std::string_view name) { return arrays[name]; }

void EpisodeRecord::setItem(std::string_view name, std::string value) {
  item(name) = std::move(value);
}

bool EpisodeRecord::insertItem(std::string_view name, std::string value) {
  return items.emplace(name, std::move(value)).second;
}

}  // namespace talvik
