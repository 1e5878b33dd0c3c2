// The setting that names a database's table sets.
#include "database/table_set_setting.h"

#include <gtest/gtest.h>

namespace talvik::database {
namespace {

// A bare folder is named after its last part, and a directory gets a final '/' only if it has
// none, so "2024//" keeps both of its own. Spaces around entries, names and '=' are dropped.
TEST(TableSetSettingTest, ReadsNamedAndBareFolders) {
  struct Case {
    const char* setting;
    std::vector<NamedTableSet> sets;
  };
  const Case cases[] = {
      {"/srv/tables/demo", {{"demo", "/srv/tables/demo/"}}},
      {"/srv/tables/2024//", {{"2024", "/srv/tables/2024//"}}},
      {"demo=/a/b/", {{"demo", "/a/b/"}}},
      {" now = /a , next=/b/c,/d/old ", {{"now", "/a/"}, {"next", "/b/c/"}, {"old", "/d/old/"}}},
      // A '/' before the '=' makes it part of the folder.
      {"/srv/a=b/t2024", {{"t2024", "/srv/a=b/t2024/"}}},
      {"relative/v1.2", {{"v1.2", "relative/v1.2/"}}},
  };
  for (const Case& c : cases) {
    std::vector<NamedTableSet> sets;
    std::string error;
    ASSERT_TRUE(ParseTableSetSetting(c.setting, sets, error)) << c.setting << ": " << error;
    // The sizes must match before the loop, which indexes both lists by the count of the first.
    ASSERT_EQ(sets.size(), c.sets.size()) << c.setting;
    for (size_t i = 0; i < sets.size(); ++i) {
      EXPECT_EQ(sets[i].name, c.sets[i].name) << c.setting;
      EXPECT_EQ(sets[i].directory, c.sets[i].directory) << c.setting;
    }
  }
}

TEST(TableSetSettingTest, RefusesWhatNamesNoSetClearly) {
  // Each message reads on from words the caller puts in front, as in "the table sets setting names
  // two table sets now". The space inside "my set" is refused, while those at the ends are
  // trimmed. "/" has no last part to take a name from, so its message asks for NAME=DIR.
  const std::pair<const char*, const char*> cases[] = {
      {"", "names no table set (give NAME=DIR, separated by commas)"},
      {"  ", "names no table set (give NAME=DIR, separated by commas)"},
      {"a=/x,,b=/y", "has an empty entry"},
      {"a=/x,", "has an empty entry"},
      {"a=", "\"a=\" names no folder"},
      {"my set=/x", "\"my set=/x\": a table set's name is letters, digits, '-', '_' and '.'"},
      {"/",
       "\"/\": a table set's name is letters, digits, '-', '_' and '.'; name it with NAME=DIR"},
      {"a=/x,a=/y", "names two table sets a; name them with NAME=DIR"},
      {"/x/demo,/y/demo", "names two table sets demo; name them with NAME=DIR"},
  };
  for (const auto& [setting, message] : cases) {
    std::vector<NamedTableSet> sets;
    std::string error;
    EXPECT_FALSE(ParseTableSetSetting(setting, sets, error)) << setting;
    EXPECT_EQ(error, message) << setting;
  }
}

TEST(TableSetSettingTest, NamesTheSetsForMessages) {
  std::vector<NamedTableSet> sets;
  std::string error;
  ASSERT_TRUE(ParseTableSetSetting("a=/x,b=/y", sets, error));
  // The names keep the order of the setting, which the unknown-set message relies on.
  EXPECT_EQ(TableSetNames(sets), "a, b");
}

}  // namespace
}  // namespace talvik::database
