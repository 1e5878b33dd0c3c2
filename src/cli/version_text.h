// What talvik --version prints: the version, the build (its type, commit and
// compiler), whether the tables' cipher key is the default one (never the key
// itself) and the libraries the command was built with.
#ifndef TALVIK_CLI_VERSION_TEXT_H_
#define TALVIK_CLI_VERSION_TEXT_H_

#include <string>

namespace talvik::cli {

// Several lines, the last without a line break.
std::string VersionText();

}  // namespace talvik::cli

#endif  // TALVIK_CLI_VERSION_TEXT_H_
