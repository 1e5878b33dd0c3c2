// How a user names a table set where several are used side by side (talvik
// serve's and compare's --tables, the databases' setting): "NAME=DIR", or a
// bare DIR, which goes by its last folder. A '/' before the '=' makes the '='
// part of the folder.
#ifndef TALVIK_HOST_TABLES_TABLE_SET_NAME_H_
#define TALVIK_HOST_TABLES_TABLE_SET_NAME_H_

#include <string_view>

namespace talvik::host {

struct TableSetNaming {
  bool named = false;          // given as NAME=DIR
  std::string_view name;       // NAME, or the last folder of a bare DIR
  std::string_view directory;  // DIR
};

// Views into `entry`.
TableSetNaming ReadTableSetNaming(std::string_view entry);

// Names travel in URLs and settings and show on pages: letters, digits, '-',
// '_' and '.' keep them plain in all of them.
bool IsTableSetName(std::string_view name);

}  // namespace talvik::host

#endif  // TALVIK_HOST_TABLES_TABLE_SET_NAME_H_
