// What two responses differ in: the fields named by path, and the HRG
// transitions the summary counts.
#include "host/compare/response_comparison.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvik::host {
namespace {

using Fields = std::vector<std::string>;
using Transitions = std::vector<HRGTransition>;

// Each case of the next test is compared with this text. The spell's HRG equals the second
// episode's, so a case can change both together, and altering an Id, HRG or flag here changes what
// the cases expect.
constexpr char kSpell[] =
    R"({"Success":true,"Id":"S1","HRG":"FF26B","GroupingMethodFlag":"P","Episodes":[)"
    R"({"Id":"01","Success":true,"HRG":"FF42B"},{"Id":"02","Success":true,"HRG":"FF26B"}]})";

TEST(ResponseComparisonTest, NamesTheFieldsThatDiffer) {
  struct Case {
    const char* name;
    std::string second;
    // Compared in order as well as in content. Indexes count from 0, an episode that only one side
    // has is named whole, as Episodes[1], and text that is not JSON gives a single empty path.
    Fields fields;
    Transitions transitions;
  };
  const Case cases[] = {
      {"same bytes", kSpell, {}, {}},
      {"same JSON, other member order",
       R"({"Id":"S1","Success":true,"HRG":"FF26B","GroupingMethodFlag":"P","Episodes":[)"
       R"({"Id":"01","Success":true,"HRG":"FF42B"},{"Id":"02","Success":true,"HRG":"FF26B"}]})",
       {},
       {}},
      {"same JSON, strings escaped",
       R"({"Success":true,"Id":"S\u0031","HRG":"FF26B","GroupingMethodFlag":"P","Episodes":[)"
       R"({"Id":"01","Success":true,"HRG":"FF42B"},{"Id":"\u00302","Success":true,"HRG":"FF26B"}]})",
       {},
       {}},
      {"an escaped HRG that differs",
       R"({"Success":true,"Id":"S1","HRG":"FF26\u0041","GroupingMethodFlag":"P","Episodes":[)"
       R"({"Id":"01","Success":true,"HRG":"FF42B"},{"Id":"02","Success":true,"HRG":"FF26B"}]})",
       {"HRG"},
       {{"FF26B", "FF26A"}}},
      {"spell and episode HRG",
       R"({"Success":true,"Id":"S1","HRG":"FF26A","GroupingMethodFlag":"P","Episodes":[)"
       R"({"Id":"01","Success":true,"HRG":"FF42B"},{"Id":"02","Success":true,"HRG":"FF26A"}]})",
       {"HRG", "Episodes[1].HRG"},
       {{"FF26B", "FF26A"}}},
      {"success, errors and a flag",
       R"({"Success":false,"Id":"S1","HRG":"UZ01Z","GroupingMethodFlag":"U","Episodes":[)"
       R"({"Id":"01","Success":true,"HRG":"FF42B"},{"Id":"02","Success":false,)"
       R"("Errors":[{"Field":"Diagnosis","Message":"is invalid"}],"HRG":"FF26B"}],)"
       R"("Errors":[{"Field":"Age","Message":"is blank"}]})",
       {"Success", "HRG", "GroupingMethodFlag", "Episodes[1].Success", "Episodes[1].Errors",
        "Errors"},
       {{"FF26B", "UZ01Z"}}},
      {"an episode fewer",
       R"({"Success":true,"Id":"S1","HRG":"FF26B","GroupingMethodFlag":"P","Episodes":[)"
       R"({"Id":"01","Success":true,"HRG":"FF42B"}]})",
       {"Episodes[1]"},
       {}},
      {"not JSON", "{\"Success\":tr", {""}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // kSpell goes first, so each transition reads from its HRG to the case's. When the spell and
    // its second episode both go from FF26B to FF26A, two fields differ but one transition is
    // expected, since a spell HRG stands for its episodes.
    const ResponseDifference difference = CompareResponses(kSpell, c.second);
    EXPECT_EQ(difference.fields, c.fields);
    EXPECT_EQ(difference.transitions, c.transitions);
    // Either way round, the same fields differ.
    EXPECT_EQ(CompareResponses(c.second, kSpell).fields.size(), c.fields.size());
  }
}

TEST(ResponseComparisonTest, WithoutASpellHrgEachEpisodeThatChangedIsATransition) {
  // Neither spell has an HRG, so the episodes supply the transitions: the first goes from XA01Z to
  // XA04Z, the second is equal and adds nothing, and the third is only in the first response, so
  // its new side is kNoHrg.
  const ResponseDifference difference = CompareResponses(
      R"({"Success":true,"Id":"N1","Episodes":[{"Id":"1","HRG":"XA01Z"},{"Id":"2","HRG":"XA02Z"},)"
      R"({"Id":"3","HRG":"XA03Z"}]})",
      R"({"Success":true,"Id":"N1","Episodes":[{"Id":"1","HRG":"XA04Z"},{"Id":"2","HRG":"XA02Z"}]})");
  EXPECT_EQ(difference.fields, (Fields{"Episodes[0].HRG", "Episodes[2]"}));
  EXPECT_EQ(difference.transitions,
            (Transitions{{"XA01Z", "XA04Z"}, {"XA03Z", std::string(kNoHrg)}}));
}

}  // namespace
}  // namespace talvik::host
