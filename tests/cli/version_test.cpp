// talvik --version: the version, the build, whether the table key is the
// default one without ever showing a key, and the libraries built with.
#include <gtest/gtest.h>

#include <string>

#include "cli/build_info.h"
#include "cli/group_test_support.h"
#include "plugin/version.h"
#include "refdata/table_key.h"

namespace talvik::test {
namespace {

TEST(VersionTest, SaysVersionBuildKeyKindAndLibrariesButNeverTheKey) {
  TempDir dir;
  const CommandResult run = RunTalvik({"--version"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  EXPECT_EQ(lines[0], std::string("talvik ") + kTalvikVersion);
  EXPECT_EQ(lines[1].rfind(std::string("Build: ") + cli::kBuildType + ", commit ", 0), 0u)
      << lines[1];
  EXPECT_EQ(lines[2], cli::kBuildTableKeyIsDefault
                          ? "Table key: the default one, which the demonstration tables are "
                            "enciphered with"
                          : "Table key: one of this build's own, not the default");
  for (const char* library : {"CLI11 ", "cpp-httplib ", "RapidJSON ", "Boost ", "zlib "}) {
    EXPECT_NE(lines[3].find(library), std::string::npos) << library << " in " << lines[3];
  }
  EXPECT_EQ(run.out.find(kTableKey), std::string::npos) << "the key is shown";
}

}  // namespace
}  // namespace talvik::test
