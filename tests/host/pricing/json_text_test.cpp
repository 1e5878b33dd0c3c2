// A text appended as a JSON string: escaped where JSON requires it, wherever
// in the text the first escape falls, and the rest copied as it is.
#include "host/pricing/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace talvik::host {
namespace {

TEST(JsonTextTest, EscapesWhatJsonRequiresAndNothingElse) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"RX1", R"("RX1")"},
      {"non-elective £ é", "\"non-elective £ é\""},
      {"\"", R"("\"")"},
      {"a\\b", R"("a\\b")"},
      {"tab\there\n", R"("tab\there\n")"},
      {std::string("\x01z\x1f", 3), R"("\u0001z\u001F")"},
      {std::string("nul\0", 4), R"("nul\u0000")"},
      {"\b\f\r", R"("\b\f\r")"},
      {"the set has no price for \"X\" (elective)",
       R"j("the set has no price for \"X\" (elective)")j"},
  };
  for (const Case& c : cases) {
    std::string out = "{";
    AppendJsonString(out, c.text);
    EXPECT_EQ(out, "{" + c.json) << c.json;
  }
}

}  // namespace
}  // namespace talvik::host
