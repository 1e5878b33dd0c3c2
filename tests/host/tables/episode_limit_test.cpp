// EpisodeLimit counts the episodes of a request as the plug-in reads them: a
// count that differs would refuse sound spells or let large ones through.
#include "host/tables/episode_limit.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "host/tables/table_set.h"

namespace talvik::host {
namespace {

// The copies are joined by commas without the array's brackets, so a case can set them into any
// array it writes.
std::string Episodes(int count, const std::string& episode = R"({"Id":"1"})") {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? "," : "") + episode;
  return text;
}

// How many episodes the plug-in's response holds.
size_t GroupedEpisodes(TableSet& tables, const std::string& request) {
  rapidjson::Document response;
  response.Parse(tables.group(request).c_str());
  const rapidjson::Value& root = response;
  const auto episodes = root.FindMember("Episodes");
  // A response without an Episodes member counts as 0, so a request whose episodes are passed over
  // stays within the limit.
  return episodes == root.MemberEnd() ? 0 : episodes->value.Size();
}

TEST(EpisodeLimitTest, CountsTheEpisodesThePluginReads) {
  constexpr size_t kMost = 3;
  // Three of these episodes hold nine inner objects under an "Episodes" key of their own, so a
  // count that ignored depth would pass 3.
  const std::string nested = R"({"Id":"1","Diagnosis":["A","B"],"x":{"Episodes":[{},{},{}]}})";
  // With a limit of 3, two arrays of 2 make 4 and exceed it, so the arrays are counted together.
  // The array of mixed elements has five entries but one object directly in it, and must stay
  // within the limit.
  const struct Case {
    const char* what;
    std::string spell;  // the members of the root object after "Group"
    bool exceeded;
  } cases[] = {
      {"at the limit", R"("Spell":{"Episodes":[)" + Episodes(3) + "]}", false},
      {"beyond it", R"("Spell":{"Episodes":[)" + Episodes(4) + "]}", true},
      {"over two episode arrays",
       R"("Spell":{"Episodes":[)" + Episodes(2) + R"(],"Id":"S","Episodes2":[)" + Episodes(2) +
           "]}",
       true},
      {"lists and objects inside episodes", R"("Spell":{"Episodes":[)" + Episodes(3, nested) + "]}",
       false},
      {"elements that are no objects", R"("Spell":{"Episodes":[1,"a",[{},{}],null,{}]})", false},
      {"episodes outside the spell", R"("Episodes":[)" + Episodes(4) + R"(],"Spell":{})", false},
      {"a second spell, which is not read",
       R"("Spell":{"Episodes":[{}]},"Spell":{"Episodes":[)" + Episodes(4) + "]}", false},
      {"a spell that is no object", R"("Spell":[{"Episodes":[)" + Episodes(4) + R"(]}],"Spell":{})",
       false},
  };
  TableSet tables(TALVIK_DEMO_TABLES);
  ASSERT_TRUE(tables.prepare());
  const EpisodeLimit limit(kMost);
  for (const Case& c : cases) {
    const std::string request = R"({"Group":"EM",)" + c.spell + "}";
    EXPECT_EQ(limit.exceededBy(request.c_str()), c.exceeded) << c.what;
    // The same expectation is held against the plug-in's own response, so a wrong expectation in
    // the table cannot pass on the limit's word alone.
    EXPECT_EQ(GroupedEpisodes(tables, request) > kMost, c.exceeded) << c.what;
  }
  // Text that holds no request is not reported as exceeding.
  EXPECT_FALSE(limit.exceededBy("not json"));
  EXPECT_FALSE(limit.exceededBy(""));
}

}  // namespace
}  // namespace talvik::host
