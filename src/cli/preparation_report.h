// How the commands tell people that a table set did not prepare: which folder,
// which files could not be opened, why loading stopped and which modes failed.
#ifndef TALVIK_CLI_PREPARATION_REPORT_H_
#define TALVIK_CLI_PREPARATION_REPORT_H_

#include <string>
#include <string_view>

#include "plugin/processor.h"

namespace talvik::cli {

// For a preparation that failed with the tables in `directory` (the prefix
// they were prepared with): a first line naming the folder, then one indented
// line per problem the report holds. Lines are separated by '\n'; there is
// none at the end.
std::string DescribePreparation(const PrepareReport& report, std::string_view directory);

}  // namespace talvik::cli

#endif  // TALVIK_CLI_PREPARATION_REPORT_H_
