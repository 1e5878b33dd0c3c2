// NamedFolder: a folder talvik serve serves under a name the page picks it by,
// as --tables and --tariffs give it: "NAME=DIR" names it, a bare DIR is named
// after its last folder.
#ifndef TALVIK_SERVER_NAMED_FOLDER_H_
#define TALVIK_SERVER_NAMED_FOLDER_H_

#include <string>
#include <string_view>
#include <vector>

namespace talvik::server {

struct NamedFolder {
  std::string name;
  std::string directory;
};

// Each of `options`, the values of the option `option` ("--tables"), as a
// named folder of `what` ("table set"). False, with `error` set, when a name
// is empty, holds other than letters, digits, '-', '_' and '.', or is given
// twice.
bool ParseNamedFolders(const std::vector<std::string>& options, std::string_view option,
                       std::string_view what, std::vector<NamedFolder>& folders,
                       std::string& error);

}  // namespace talvik::server

#endif  // TALVIK_SERVER_NAMED_FOLDER_H_
