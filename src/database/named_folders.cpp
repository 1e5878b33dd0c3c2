/*
 * Parses a setting into named sets and picks one by name, keeping both the sets and any parse
 * error until the setting's text changes.
 */
#include "database/named_folders.h"

namespace talvik::database {

const NamedTableSet* NamedFolders::choose(std::string_view setting, std::string_view name,
                                          Choice& choice, std::string& problem, bool& reread) {
  // `read_` makes the first call parse even an empty setting, which would otherwise equal the
  // initial `setting_`.
  reread = !read_ || setting != setting_;
  if (reread) {
    setting_ = std::string(setting);
    read_ = true;
    error_.clear();
    if (!ParseNamedFolderSetting(setting, kind_, sets_, error_)) sets_.clear();
  }
  // The kept error answers repeated calls with the same bad setting without parsing again; `sets_`
  // is empty then, so directories() names nothing.
  if (!error_.empty()) {
    choice = Choice::kBadSetting;
    problem = "the " + kind_ + "s setting " + error_;
    return nullptr;
  }
  if (name.empty()) {
    choice = Choice::kFound;
    // The pointer leads into `sets_`, so it holds only until a changed setting is read.
    return &sets_.front();
  }
  for (const NamedTableSet& set : sets_) {
    if (set.name == name) {
      choice = Choice::kFound;
      return &set;
    }
  }
  choice = Choice::kUnknownName;
  problem = "no " + kind_ + " is named \"" + std::string(name) + "\"; the sets are " +
            TableSetNames(sets_);
  return nullptr;
}

std::vector<std::string> NamedFolders::directories() const {
  std::vector<std::string> directories;
  for (const NamedTableSet& set : sets_) directories.push_back(set.directory);
  return directories;
}

}  // namespace talvik::database
