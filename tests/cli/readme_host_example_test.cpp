// The host program of the documentation (docs/hosts.md), as it stands there,
// builds against the plug-in's header and library with every warning an
// error, finds the library at run time by the run path the page gives, and
// groups its request.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli/group_test_support.h"

namespace talvik::test {
namespace {

namespace fs = std::filesystem;

// The first C block after `heading` in the page on hosts.
std::string ReadmeCode(const std::string& heading) {
  const std::string readme = ReadFile(fs::path(TALVIK_SOURCE_DIR) / "docs" / "hosts.md");
  const size_t section = readme.find(heading);
  if (section == std::string::npos) return "";
  const size_t begin = readme.find("```c\n", section);
  const size_t end = readme.find("```\n", begin + 5);
  if (begin == std::string::npos || end == std::string::npos) return "";
  return readme.substr(begin + 5, end - begin - 5);
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

TEST(ReadmeHostExampleTest, BuildsRunsAndGroupsItsRequest) {
  const std::string code = ReadmeCode("# Calling the plug-in from a host");
  ASSERT_NE(code, "");
  TempDir dir;
  WriteFile(dir / "host.c", code);
  const fs::path library = fs::path(TALVIK_PLUGIN_PATH);
  const std::string build = "cc -std=c11 -Wall -Wextra -Werror " TALVIK_HOST_CFLAGS " -I" +
                            Quoted(fs::path(TALVIK_SOURCE_DIR) / "include") + " -o " +
                            Quoted(dir / "host") + " " + Quoted(dir / "host.c") + " " +
                            Quoted(library) + " -Wl,-rpath," + Quoted(library.parent_path()) +
                            " 2> " + Quoted(dir / "build.err");
  ASSERT_EQ(std::system(build.c_str()), 0) << ReadFile(dir / "build.err") << "\n" << code;
  const std::string run = Quoted(dir / "host") + " " + Quoted(fs::path(TALVIK_DEMO_TABLES)) +
                          " > " + Quoted(dir / "out") + " 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0) << ReadFile(dir / "out");
  EXPECT_EQ(
      ReadFile(dir / "out")
          .rfind(R"({"Success":true,"Id":"1","Episodes":[{"Id":"1","Success":true,"HRG":")", 0),
      0u)
      << ReadFile(dir / "out");
}

}  // namespace
}  // namespace talvik::test
