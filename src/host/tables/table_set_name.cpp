/*
 * Splits a user's entry into a set name and a directory; splitting does not check the name, which
 * may come out empty.
 */
#include "host/tables/table_set_name.h"

#include <algorithm>

namespace talvik::host {

namespace {

// "tables/demo//" gives "demo"; "/" gives an empty name.
std::string_view LastFolder(std::string_view directory) {
  while (directory.size() > 1 && directory.back() == '/') directory.remove_suffix(1);
  const size_t slash = directory.rfind('/');
  return slash == std::string_view::npos ? directory : directory.substr(slash + 1);
}

}  // namespace

TableSetNaming ReadTableSetNaming(std::string_view entry) {
  const size_t equals = entry.find('=');
  // Without a '/', find gives npos, the largest value, so "a=b" counts as named; "/x=1/y" is bare
  // and goes by "y".
  if (equals != std::string_view::npos && entry.find('/') > equals) {
    return {true, entry.substr(0, equals), entry.substr(equals + 1)};
  }
  return {false, LastFolder(entry), entry};
}

bool IsTableSetName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
  });
}

}  // namespace talvik::host
