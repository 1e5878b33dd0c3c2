// Reading back the errors of a CSV cell as `talvik group` writes them, and
// the messages a report counts: the INPUT errors without the line, place and
// spell that differ from record to record.
#include "host/report/error_cell.h"

#include <gtest/gtest.h>

#include "host/report/spell_counter.h"

namespace talvik::host {
namespace {

TEST(ErrorCellTest, ReadsEachErrorOfACell) {
  const std::vector<CellError> errors = ReadErrorCell(
      "Diagnosis[2] \"K35X\": is invalid | SEX: is blank | INPUT: line 3 has 6 cells where the "
      "header has 19 | Procedure \"A: B\": is invalid (episode)");
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0].field, "Diagnosis");
  EXPECT_EQ(errors[0].value, "K35X");
  EXPECT_EQ(errors[0].message, "is invalid");
  EXPECT_EQ(errors[1].field, "SEX");
  EXPECT_EQ(errors[1].value, "");
  EXPECT_EQ(errors[1].message, "is blank");
  EXPECT_EQ(errors[2].field, "INPUT");
  EXPECT_EQ(errors[2].message, "line 3 has 6 cells where the header has 19");
  EXPECT_EQ(errors[3].value, "A: B");
  EXPECT_EQ(errors[3].message, "is invalid (episode)");
  EXPECT_TRUE(ReadErrorCell("").empty());
}

TEST(ErrorCellTest, CountsInputErrorsOfEveryRecordAsOneMessage) {
  EXPECT_EQ(CountedMessage("INPUT", "line 12 is not valid JSON: Invalid value. (at character 2)"),
            "is not valid JSON: Invalid value. (at character N)");
  EXPECT_EQ(CountedMessage("INPUT",
                           "is in spell S77, whose line 4 could not be read; the spell "
                           "is not grouped"),
            "is in a spell whose line N could not be read; the spell is not grouped");
  // The grouper's own messages are counted as they are.
  EXPECT_EQ(CountedMessage("", "Spell exceeds 87 episodes"), "Spell exceeds 87 episodes");
}

}  // namespace
}  // namespace talvik::host
