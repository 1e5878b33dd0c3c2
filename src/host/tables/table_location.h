// Where the command finds reference data: the folder a user names, or the
// demonstration tables installed beside the command.
#ifndef TALVIK_HOST_TABLES_TABLE_LOCATION_H_
#define TALVIK_HOST_TABLES_TABLE_LOCATION_H_

#include <string>

namespace talvik::host {

// The demonstration tables: tables/demo/ beside the executable in a build tree,
// else share/talvik/tables/demo/ of the installation prefix. Ends with '/'.
std::string DemoTablesDirectory();

// The directory prefix to hand to CS_Prepare: `dir` with a trailing '/', or the
// demonstration tables when `dir` is empty.
std::string TablesPrefix(const std::string& dir);

}  // namespace talvik::host

#endif  // TALVIK_HOST_TABLES_TABLE_LOCATION_H_
