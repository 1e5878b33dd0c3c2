/*
 * Turns a comma-separated setting into names and folders, one entry per pass of a loop that stops
 * at the first fault. On failure the entries before the faulty one are still in `sets`, so a
 * caller must go by the return value.
 */
#include "database/table_set_setting.h"

#include "host/tables/table_set_name.h"

namespace talvik::database {

namespace {

// Drops blanks and tabs at both ends but keeps those inside: " a b " has its first other character
// at 1 and its last at 3, which gives 3 characters, "a b". The result points into `text`.
std::string_view Trimmed(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

}  // namespace

bool ParseTableSetSetting(std::string_view setting, std::vector<NamedTableSet>& sets,
                          std::string& error) {
  return ParseNamedFolderSetting(setting, "table set", sets, error);
}

bool ParseNamedFolderSetting(std::string_view setting, std::string_view kind,
                             std::vector<NamedTableSet>& sets, std::string& error) {
  sets.clear();
  if (Trimmed(setting).empty()) {
    error = "names no " + std::string(kind) + " (give NAME=DIR, separated by commas)";
    return false;
  }
  while (true) {
    const size_t comma = setting.find(',');
    // Without a comma the whole rest is the entry. After a final comma the rest is empty, so
    // "a=/x," fails with an empty entry.
    const std::string_view entry = Trimmed(setting.substr(0, comma));
    const host::TableSetNaming naming = host::ReadTableSetNaming(entry);
    const bool named = naming.named;
    NamedTableSet set;
    std::string_view directory = Trimmed(naming.directory);
    if (directory.empty()) {
      error =
          entry.empty() ? "has an empty entry" : "\"" + std::string(entry) + "\" names no folder";
      return false;
    }
    set.name = std::string(Trimmed(naming.name));
    if (!host::IsTableSetName(set.name)) {
      error = "\"" + std::string(entry) + "\": a " + std::string(kind) +
              "'s name is letters, digits, '-', '_' and '.'" +
              (named ? "" : "; name it with NAME=DIR");
      return false;
    }
    // Names are compared exactly, so "a=/x,a=/y" is refused at its second entry.
    for (const NamedTableSet& other : sets) {
      if (other.name == set.name) {
        error = "names two " + std::string(kind) + "s " + set.name + "; name them with NAME=DIR";
        return false;
      }
    }
    set.directory = std::string(directory);
    // back() needs a character to look at; the check for an empty folder above guarantees one.
    if (set.directory.back() != '/') set.directory += '/';
    sets.push_back(std::move(set));
    if (comma == std::string_view::npos) return true;
    setting.remove_prefix(comma + 1);
  }
}

std::string TableSetNames(const std::vector<NamedTableSet>& sets) {
  std::string names;
  for (const NamedTableSet& set : sets) {
    if (!names.empty()) names += ", ";
    names += set.name;
  }
  return names;
}

}  // namespace talvik::database
