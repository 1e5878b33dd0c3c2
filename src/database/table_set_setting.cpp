#include "database/table_set_setting.h"

#include <algorithm>

namespace talvik::database {

namespace {

bool IsPlainName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
  });
}

std::string_view Trimmed(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

std::string_view LastFolder(std::string_view directory) {
  while (directory.size() > 1 && directory.back() == '/') directory.remove_suffix(1);
  const size_t slash = directory.rfind('/');
  return slash == std::string_view::npos ? directory : directory.substr(slash + 1);
}

}  // namespace

bool ParseTableSetSetting(std::string_view setting, std::vector<NamedTableSet>& sets,
                          std::string& error) {
  sets.clear();
  if (Trimmed(setting).empty()) {
    error = "names no table set (give NAME=DIR, separated by commas)";
    return false;
  }
  while (true) {
    const size_t comma = setting.find(',');
    const std::string_view entry = Trimmed(setting.substr(0, comma));
    const size_t equals = entry.find('=');
    const bool named = equals != std::string_view::npos && entry.find('/') > equals;
    NamedTableSet set;
    std::string_view directory = named ? Trimmed(entry.substr(equals + 1)) : entry;
    if (directory.empty()) {
      error =
          entry.empty() ? "has an empty entry" : "\"" + std::string(entry) + "\" names no folder";
      return false;
    }
    set.name = std::string(named ? Trimmed(entry.substr(0, equals)) : LastFolder(directory));
    if (!IsPlainName(set.name)) {
      error = "\"" + std::string(entry) +
              "\": a table set's name is letters, digits, '-', '_' and '.'" +
              (named ? "" : "; name it with NAME=DIR");
      return false;
    }
    for (const NamedTableSet& other : sets) {
      if (other.name == set.name) {
        error = "names two table sets " + set.name + "; name them with NAME=DIR";
        return false;
      }
    }
    set.directory = std::string(directory);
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
