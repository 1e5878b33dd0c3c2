// Where the SQLite extension finds the demonstration tables and tariffs, the
// sets it groups and prices with until talvik_tables() and talvik_tariffs()
// name others: tables/demo (tariffs/demo) beside the library in a build tree,
// else where the installation puts them, by the relative path from the
// library's folder that the build gives.
#ifndef TALVIK_DATABASE_SQLITE_DEMO_TABLES_H_
#define TALVIK_DATABASE_SQLITE_DEMO_TABLES_H_

#include <string>
#include <string_view>

namespace talvik::database {

// `library`: the path of the loaded library; `kind`: "tables" or "tariffs";
// `installed`: the installed set's path relative to the library's folder.
// Ends with '/'.
std::string DemoSetBeside(std::string_view library, std::string_view kind,
                          std::string_view installed);

}  // namespace talvik::database

#endif  // TALVIK_DATABASE_SQLITE_DEMO_TABLES_H_
