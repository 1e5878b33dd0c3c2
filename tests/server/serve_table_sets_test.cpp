// talvik serve with several table sets: each answers as it does alone, picked
// by name; how --tables names them.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "server/served_table_sets.h"
#include "support/serve_test_support.h"

namespace talvik {
namespace {

using serve_test::Get;
using serve_test::HttpResponse;
using serve_test::Post;
using serve_test::ServeProcess;

// A bilateral hip replacement: HT11Z under demo, a code demo-next no longer
// has.
constexpr char kHipReplacement[] =
    R"({"Group":"APC","Spell":{"Id":"H1","Episodes":[{"Id":"01","PROCODET":"RX1","Age":"71",)"
    R"("SEX":"2","CLASSPAT":"1","ADMISORC":"19","ADMIMETH":"11","DISDEST":"19","DISMETH":"1",)"
    R"("EpiDur":"8","MAINSPEF":"110","TRETSPEF":"110","Diagnosis":["M160","I10X"],)"
    R"("Procedure":["W371","Z941"]}]}})";

std::string SpellHrg(const HttpResponse& response) {
  const size_t at = response.body.find(R"("HRG":")");
  return at == std::string::npos ? "" : response.body.substr(at + 7, 5);
}

TEST(ServeTableSetsTest, EachSetAnswersByItsName) {
  ServeProcess server({"--tables", std::string("now=") + TALVIK_DEMO_TABLES, "--tables",
                       std::string("next=") + TALVIK_DEMO_NEXT_TABLES});
  ASSERT_GT(server.port(), 0) << server.errors();
  const HttpResponse listed = Get(server.port(), "/api/tables");
  EXPECT_EQ(listed.status, 200);
  EXPECT_EQ(listed.body, R"({"Tables":[{"Name":"now"},{"Name":"next"}]})");

  struct Case {
    const char* target;
    int status;
    const char* hrg;
  };
  // A query that picks no set by its exact name is refused, naming the sets,
  // rather than answered from the default set.
  const Case cases[] = {
      {"/api/group", 200, "HT11Z"},
      {"/api/group?tables=now", 200, "HT11Z"},
      {"/api/group?tables=next", 200, "HT12B"},
      {"/api/explain?tables=next", 200, "HT12B"},
      {"/api/group?tables=ne%78t", 200, "HT12B"},
      {"/api/group?tables=later", 404, ""},
      {"/api/group?tables=NEXT", 404, ""},
      {"/api/group?tables=next=x", 404, ""},
      {"/api/group?tables=next%00", 404, ""},
      {"/api/group?tables=", 400, ""},
      {"/api/group?Tables=next", 400, ""},
      {"/api/explain?Tables=next", 400, ""},
      {"/api/group?table=next", 400, ""},
      {"/api/group?tables", 400, ""},
      {"/api/group?tables=next&tables=now", 400, ""},
      {"/api/group?tables=next&extra=1", 400, ""},
      {"/api/group?tables=%zz", 400, ""},
  };
  // Asked in turn, each set still answers as it does alone.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.target);
      const HttpResponse answer = Post(server.port(), c.target, kHipReplacement);
      EXPECT_EQ(answer.status, c.status) << answer.body;
      if (c.status == 200) {
        EXPECT_EQ(SpellHrg(answer), c.hrg) << answer.body;
      } else {
        EXPECT_NE(answer.body.find("this server serves now, next\n"), std::string::npos)
            << answer.body;
      }
    }
  }
  EXPECT_EQ(server.stop(SIGTERM), 0) << server.errors();

  ServeProcess alone;
  ASSERT_GT(alone.port(), 0) << alone.errors();
  EXPECT_EQ(Get(alone.port(), "/api/tables").body, R"({"Tables":[{"Name":"demo"}]})");
}

// Each set is described in its own words: demo-next has its new code and not
// the one it removed, and the words of the rule sets it holds.
TEST(ServeTableSetsTest, EachSetHasItsOwnWords) {
  ServeProcess server({"--tables", std::string("now=") + TALVIK_DEMO_TABLES, "--tables",
                       std::string("next=") + TALVIK_DEMO_NEXT_TABLES});
  ASSERT_GT(server.port(), 0) << server.errors();
  struct Case {
    const char* target;
    int status;
    bool removedCode;  // HT11Z, which only demo has
    bool newCode;      // AA37Z and APC_CC_1, which only demo-next has
  };
  const Case cases[] = {
      {"/api/descriptions", 200, true, false},
      {"/api/descriptions?tables=now", 200, true, false},
      {"/api/descriptions?tables=next", 200, false, true},
      {"/api/descriptions?tables=later", 404, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const HttpResponse answer = Get(server.port(), c.target);
    EXPECT_EQ(answer.status, c.status);
    if (c.status != 200) continue;
    EXPECT_EQ(answer.body.find("\"HT11Z\":") != std::string::npos, c.removedCode);
    EXPECT_EQ(answer.body.find("\"AA37Z\":") != std::string::npos, c.newCode);
    EXPECT_EQ(answer.body.find("\"APC_CC_1\":\"a CC score of 1 or more\"") != std::string::npos,
              c.newCode);
    EXPECT_NE(answer.body.find("\"Items\":{"), std::string::npos);
  }
  EXPECT_EQ(server.stop(SIGTERM), 0) << server.errors();
}

TEST(ServeTableSetsTest, TablesOptionsNameTheSets) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> names;  // empty: refused
  };
  const Case cases[] = {
      {{}, {"demo"}},
      {{"/srv/tables/2025/"}, {"2025"}},
      {{"old=/srv/a", "new=/srv/b=c"}, {"old", "new"}},
      {{"/srv/x=1/tables"}, {"tables"}},
      {{"a=/srv/a", "a=/srv/b"}, {}},
      {{"/srv/a/demo", "/srv/b/demo"}, {}},
      {{"=/srv/a"}, {}},
      {{"a b=/srv/a"}, {}},
      {{"x="}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "(none)" : c.options.front());
    std::vector<server::TableSetChoice> choices;
    std::string error;
    const bool parsed = server::ParseTableSetChoices(c.options, choices, error);
    EXPECT_EQ(parsed, !c.names.empty()) << error;
    if (!parsed) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    std::vector<std::string> names;
    for (const server::TableSetChoice& choice : choices) names.push_back(choice.name);
    EXPECT_EQ(names, c.names);
  }
}

}  // namespace
}  // namespace talvik
