// A spell's request made from its episodes' rows, read as CSV rows with
// those columns are read.
#include "database/spell_request_writer.h"

#include <gtest/gtest.h>

namespace talvik::database {
namespace {

std::string Written(SpellRequestWriter& writer, std::string_view mode, std::string_view rows) {
  std::string problem;
  EXPECT_TRUE(writer.write(mode, rows, problem)) << problem;
  EXPECT_EQ(writer.request()[writer.length()], '\0');
  return std::string(writer.request(), writer.length());
}

TEST(SpellRequestWriterTest, ReadsListsAsArraysTextOrNumberedColumns) {
  SpellRequestWriter writer;
  EXPECT_EQ(
      Written(
          writer, "APC",
          R"([{"SpellId":"S1","EpisodeId":"E1","Age":45,"SEX":" 1 ","Diagnosis":["A01"," B02 ",)"
          R"(null,"C03"],"Procedure":"P1;P2","spell_id":7,"flag":true,"obj":{"a":1}},)"
          R"({"SpellId":"S1","EpisodeId":"E2","Age":null,"Diagnosis_2":"X2","Diagnosis_1":"X1",)"
          R"("Diagnosis":"D0","Procedure":["",""]}])"),
      R"({"Group":"APC","Spell":{"Id":"S1","Episodes":[)"
      R"({"Id":"E1","Age":"45","SEX":"1","spell_id":"7","flag":"true","obj":"{\"a\":\"1\"}",)"
      R"("Diagnosis":["A01"," B02 ","","C03"],"Procedure":["P1","P2"]},)"
      R"({"Id":"E2","Diagnosis":["D0","X1","X2"]}]}})");
}

TEST(SpellRequestWriterTest, TakesKeysAndMethodAsTheCsvColumnsGiveThem) {
  struct Case {
    const char* mode;
    const char* rows;
    const char* request;
  };
  const Case cases[] = {
      // No keys: no spell Id, episodes numbered in order.
      {"EM", R"([{"Age":"40"},{"Age":"41"}])",
       R"({"Group":"EM","Spell":{"Episodes":[{"Id":"01","Age":"40"},{"Id":"02","Age":"41"}]}})"},
      // "Id" is the episode key without "EpisodeId"; an empty one is not given.
      {"EM", R"([{"Id":"7","Age":"40"},{"Id":"","Age":"41"}])",
       R"({"Group":"EM","Spell":{"Episodes":[{"Id":"7","Age":"40"},{"Age":"41"}]}})"},
      // Without a mode, the first row's "Group"; with one, the mode.
      {"", R"([{"Group":"NAC","SpellId":"A"},{"Group":"EM","SpellId":"B"}])",
       R"({"Group":"NAC","Spell":{"Id":"A","Episodes":[{"Id":"01"},{"Id":"02"}]}})"},
      {"EM", R"([{"Group":"NAC","SpellId":""}])",
       R"({"Group":"EM","Spell":{"Episodes":[{"Id":"01"}]}})"},
      // Rows of other columns, or of the same in another order.
      {"EM", R"([{"Age":"40","SEX":"1"},{"Invest":["13"],"SEX":"2","Age":"41"}])",
       R"({"Group":"EM","Spell":{"Episodes":[{"Id":"01","Age":"40","SEX":"1"},)"
       R"({"Id":"02","Age":"41","SEX":"2","Invest":["13"]}]}})"},
  };
  SpellRequestWriter writer;  // one for all: each shape of rows builds its own layout
  for (const Case& c : cases) EXPECT_EQ(Written(writer, c.mode, c.rows), c.request) << c.rows;
}

TEST(SpellRequestWriterTest, SaysWhyRowsCannotBeRead) {
  const std::pair<const char*, const char*> cases[] = {
      {"[{\"Age\":", "the episode rows are not a JSON array"},
      {R"({"Age":"40"})", "the episode rows are not a JSON array"},
      {R"([{"Age":"40"},"x"])", "episode row 2 is not a JSON object"},
      {"[]", "the episode rows have no columns"},
      {R"([{},{}])", "the episode rows have no columns"},
      {R"([{"":"x"}])", "a column of the episode rows has no name"},
      {R"([{"a":"x"},{"":"y"}])", "a column of the episode rows has no name"},
      {R"([{"Diagnosis_1":"A","Diagnosis_01":"B"}])",
       "the columns of the episode rows cannot be read: the header numbers column "
       "\"Diagnosis_01\" twice"},
  };
  for (const auto& [rows, message] : cases) {
    SpellRequestWriter writer;
    std::string problem;
    EXPECT_FALSE(writer.write("APC", rows, problem)) << rows;
    EXPECT_EQ(problem, message) << rows;
  }
}

}  // namespace
}  // namespace talvik::database
