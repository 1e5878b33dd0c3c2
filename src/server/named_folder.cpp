/*
 * Turns option values into named folders in the order given and stops at the first faulty one.
 * ReadTableSetNaming splits each value, which then needs a directory, a permitted name and a name
 * not yet taken.
 */
#include "server/named_folder.h"

#include "host/tables/table_set_name.h"

namespace talvik::server {

bool ParseNamedFolders(const std::vector<std::string>& options, std::string_view option,
                       std::string_view what, std::vector<NamedFolder>& folders,
                       std::string& error) {
  const std::string given(option);
  for (const std::string& value : options) {
    const host::TableSetNaming naming = host::ReadTableSetNaming(value);
    const bool named = naming.named;
    NamedFolder folder{std::string(naming.name), std::string(naming.directory)};
    if (folder.directory.empty()) {
      error = given + " " + value + " names no directory";
      return false;
    }
    if (!host::IsTableSetName(folder.name)) {
      error = given + " " + value + ": a " + std::string(what) +
              "'s name is letters, digits, '-', '_' and '.'" +
              (named ? "" : "; name it with NAME=DIR");
      return false;
    }
    // `folders` is not cleared first, so names the caller already put there count as taken too.
    for (const NamedFolder& other : folders) {
      if (other.name == folder.name) {
        error =
            "two " + std::string(what) + "s are named " + folder.name + "; name them with NAME=DIR";
        return false;
      }
    }
    // Folders added before a later value fails stay in `folders`.
    folders.push_back(std::move(folder));
  }
  return true;
}

}  // namespace talvik::server
