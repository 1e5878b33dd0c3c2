// Reading the requests to explain from an input: one JSON request, JSON lines
// or CSV spells, all of them or the one a line or spell Id picks.
#include "host/explain/explain_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvik::host {
namespace {

const char kCsvHeader[] = "SpellId,EpisodeId,Group,Age,Diagnosis\n";

// What was read, a line per request: its lines, Id, method and either its
// request's start or its problem.
std::vector<std::string> Read(const std::string& text, const RequestChoice& choice = {},
                              std::string* error = nullptr) {
  ExplainRequests requests;
  std::string problem;
  // APC is the method for rows that name none; JSON requests here carry their own Group.
  if (!requests.read(text, "APC", choice, problem)) {
    if (error != nullptr) *error = problem;
    // A failed read gives an empty list, just as a read that found nothing would. Callers that
    // need to tell the two apart pass error and look at its text.
    return {};
  }
  std::vector<std::string> read;
  for (const RequestToExplain& r : requests.requests()) {
    // An empty request marks one that could not be built, and its problem is shown in full.
    // Otherwise 12 characters are kept, which reach just into the method: {"Group":"AP.
    read.push_back(std::to_string(r.firstLine) + "-" + std::to_string(r.lastLine) + " " + r.id +
                   " " + r.mode + " " + (r.request.empty() ? r.problem : r.request.substr(0, 12)));
  }
  return read;
}

TEST(ExplainRequestsTest, JsonGivesOneRequestOrOneALine) {
  const std::string one = "{\"Group\":\"APC\",\n \"Spell\":{\"Id\":\"S1\",\"Episodes\":[]}}\n";
  // The object is spread over two lines, so it is read as one request with the range 1-2 and not
  // as two broken JSON lines.
  EXPECT_EQ(Read(one), (std::vector<std::string>{"1-2 S1 APC {\"Group\":\"AP"}));
  const std::string lines =
      "{\"Group\":\"APC\",\"Spell\":{\"Id\":\"A\"}}\n\n{\"Group\":\"EM\",\"Spell\":{\"Id\":\"B\"}}"
      "\r\n"
      "{\"not\":\"a request\"}\n";
  EXPECT_EQ(Read(lines),
            (std::vector<std::string>{"1-1 A APC {\"Group\":\"AP", "3-3 B EM {\"Group\":\"EM",
                                      "4-4   {\"not\":\"a re"}));
}

TEST(ExplainRequestsTest, CsvGivesOneRequestASpell) {
  const std::string csv =
      std::string(kCsvHeader) + "S1,01,APC,40,K358\nS1,02,APC,40,K590\n" + "S2,01,,50,I219\n";
  const std::vector<std::string> read = Read(csv);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], "2-3 S1 APC {\"Group\":\"AP");
  // The row of S2 leaves Group blank, so the method comes from the argument of read() and is
  // written into the request too.
  EXPECT_EQ(read[1], "4-4 S2 APC {\"Group\":\"AP");
  ExplainRequests requests;
  std::string error;
  ASSERT_TRUE(requests.read(csv, "APC", {}, error));
  EXPECT_EQ(
      requests.requests()[0].request,
      "{\"Group\":\"APC\",\"Spell\":{\"Id\":\"S1\",\"Episodes\":[{\"Id\":\"01\",\"Age\":\"40\","
      "\"Diagnosis\":[\"K358\"]},{\"Id\":\"02\",\"Age\":\"40\",\"Diagnosis\":[\"K590\"]}]}}");
}

// A row that cannot be read costs its spell, whose explanation would leave an
// episode out, and nothing else: a row belongs to the spell its key cell
// names, or, when even that cannot be read, to the spell around it.
TEST(ExplainRequestsTest, ARowThatCannotBeReadLosesItsSpellOnly) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> read;
  };
  const Case cases[] = {
      {"a row of the wrong width naming its spell",
       std::string(kCsvHeader) + "S1,01,APC,40,K358\nS1,02,APC,40,K590,extra\nS2,01,APC,50,I219\n",
       {"2-3 S1 APC its line 3 could not be read: has 6 cells where the header has 5",
        "4-4 S2 APC {\"Group\":\"AP"}},
      {"a broken quote before the key, among a spell's rows",
       "EpisodeId,SpellId,Age\n01,S1,40\n\"02,S1,40\n03,S1,40\n01,S2,50\n",
       {"2-4 S1 APC its line 3 could not be read: has a quoted cell",
        "5-5 S2 APC {\"Group\":\"AP"}},
      {"a row naming another spell",
       std::string(kCsvHeader) + "S1,01,APC,40,K358\nS9,01,APC,40\nS2,01,APC,50,I219\n",
       {"2-2 S1 APC {\"Group\":\"AP", "3-3   line 3 could not be read: has 4 cells",
        "4-4 S2 APC {\"Group\":\"AP"}},
      {"a row before any spell",
       std::string(kCsvHeader) + "\"broken\nS2,01,APC,50,I219\n",
       {"2-2   line 2 could not be read: ", "3-3 S2 APC {\"Group\":\"AP"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> read = Read(c.text);
    ASSERT_EQ(read.size(), c.read.size()) << c.what;
    for (size_t i = 0; i < read.size(); ++i) {
      // Only the start is compared, since the text of a problem may go on after the part given
      // here.
      EXPECT_TRUE(read[i].starts_with(c.read[i])) << c.what << ": " << read[i];
    }
  }
}

TEST(ExplainRequestsTest, ALineOrAnIdPicksOneRequest) {
  const std::string lines =
      "{\"Group\":\"APC\",\"Spell\":{\"Id\":\"A\"}}\n\n{\"Group\":\"EM\",\"Spell\":{\"Id\":\"B\"}}"
      "\n";
  const std::string csv =
      std::string(kCsvHeader) + "S1,01,APC,40,K358\nS1,02,APC,40,K590\n" + "S2,01,APC,50,I219\n";
  struct Case {
    const char* what;
    std::string input;
    // The line comes first, then the Id; 0 and an empty Id mean that no choice is made by that
    // part. When both are given, the same request must satisfy both.
    RequestChoice choice;
    std::string read;  // the one request's start, or the error
  };
  const Case cases[] = {
      {"a JSON line", lines, {3, ""}, "3-3 B EM"},
      {"a JSON request by its Id", lines, {0, "A"}, "1-1 A APC"},
      {"a line and an Id that agree", lines, {3, "B"}, "3-3 B EM"},
      {"a CSV spell by a line of its own", csv, {3, ""}, "2-3 S1 APC"},
      {"a CSV spell by its Id", csv, {0, "S2"}, "4-4 S2 APC"},
      {"a blank line", lines, {2, ""}, "the input holds no request on line 2"},
      {"the CSV header", csv, {1, ""}, "the input holds no request on line 1"},
      {"an Id no spell has", csv, {0, "S9"}, "the input holds no request with Id \"S9\""},
      {"a line and an Id that disagree",
       lines,
       {3, "A"},
       "the input holds no request on line 3 with Id \"A\""},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::vector<std::string> read = Read(c.input, c.choice, &error);
    // An error is compared whole, a request only by its start. A case that wrongly finds nothing
    // fails too, because its error is then compared with the start of a request.
    if (read.empty()) {
      EXPECT_EQ(error, c.read) << c.what;
    } else {
      ASSERT_EQ(read.size(), 1u) << c.what;
      EXPECT_TRUE(read[0].starts_with(c.read)) << c.what << ": " << read[0];
    }
  }
}

TEST(ExplainRequestsTest, InputWithoutRequestsIsRefused) {
  // The last input has a data row but names Diagnosis twice, so its header is refused before a
  // request can be made.
  for (const std::string input :
       {"", "\n \n", "SpellId,Age\n", "Diagnosis,Age,Diagnosis\nx,1,y\n"}) {
    std::string error;
    EXPECT_TRUE(Read(input, {}, &error).empty()) << input;
    // The empty list alone would not prove a refusal; the message does, because Read() sets it
    // only when the read fails.
    EXPECT_FALSE(error.empty()) << input;
  }
}

}  // namespace
}  // namespace talvik::host
