/*
 * Builds directory prefixes that end in '/', so that a file name can be appended directly.
 */
#include "host/tables/table_location.h"

#include <filesystem>
#include <system_error>

namespace talvik::host {

namespace fs = std::filesystem;

std::string DemoTablesDirectory() {
  std::error_code error;
  fs::path exe = fs::read_symlink("/proc/self/exe", error);
  // Without a readable link, the working directory stands in for the executable's folder.
  fs::path dir = error ? fs::current_path() : exe.parent_path();
  fs::path beside = dir / "tables" / "demo";
  // An executable in /opt/x/bin gives /opt/x/share/talvik/tables/demo.
  fs::path installed = dir.parent_path() / "share" / "talvik" / "tables" / "demo";
  fs::path chosen = fs::is_directory(beside, error) ? beside : installed;
  return chosen.string() + "/";
}

std::string TablesPrefix(const std::string& dir) {
  if (dir.empty()) return DemoTablesDirectory();
  return dir.back() == '/' ? dir : dir + "/";
}

}  // namespace talvik::host
