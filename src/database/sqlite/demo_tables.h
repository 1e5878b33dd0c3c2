// Where the SQLite extension finds the demonstration tables, the set it
// groups with until talvik_tables() names others: tables/demo beside the
// library in a build tree, else where the installation puts them, by the
// relative path from the library's folder that the build gives.
#ifndef TALVIK_DATABASE_SQLITE_DEMO_TABLES_H_
#define TALVIK_DATABASE_SQLITE_DEMO_TABLES_H_

#include <string>
#include <string_view>

namespace talvik::database {

// `library`: the path of the loaded library; `installed`: the installed
// tables' path relative to the library's folder. Ends with '/'.
std::string DemoTablesBeside(std::string_view library, std::string_view installed);

}  // namespace talvik::database

#endif  // TALVIK_DATABASE_SQLITE_DEMO_TABLES_H_
