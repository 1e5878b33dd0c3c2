#include "database/sqlite/demo_tables.h"

#include <filesystem>
#include <system_error>

namespace talvik::database {

std::string DemoSetBeside(std::string_view library, std::string_view kind,
                          std::string_view installed) {
  namespace fs = std::filesystem;
  std::error_code error;
  // Absolute, so that the folder holds when the program changes its own.
  const fs::path folder = fs::absolute(fs::path(library), error).parent_path();
  const fs::path beside = folder / kind / "demo";
  const fs::path chosen = fs::is_directory(beside, error) ? beside : folder / installed;
  std::string directory = chosen.lexically_normal().string();
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory;
}

}  // namespace talvik::database
