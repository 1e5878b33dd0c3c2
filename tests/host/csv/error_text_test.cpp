// The readable errors of a CSV cell count list elements as people do.
#include "host/csv/error_text.h"

#include <gtest/gtest.h>

#include <string>

namespace talvik::host {
namespace {

// Index 0 becomes [1] and 1 becomes [2]. An index that is not a number is shown as it stands, as
// in X[a], and an empty Index or Value leaves out its brackets or quotes.
TEST(ErrorTextTest, ElementsAreNumberedFromOneLikeTheColumns) {
  const struct {
    const char* errors;
    const char* text;
  } cases[] = {
      {R"([{"Field":"Diagnosis","Message":"is invalid","Value":"K35X","Index":"0"}])",
       R"(Diagnosis[1] "K35X": is invalid)"},
      {R"([{"Field":"CCAC","Message":"is invalid","Value":"6","Index":"1"},)"
       R"({"Field":"Age","Message":"is blank","Value":"","Index":""}])",
       R"(CCAC[2] "6": is invalid | Age: is blank)"},
      {R"([{"Field":"X","Message":"m","Value":"","Index":"a"}])", "X[a]: m"},
  };
  for (const auto& c : cases) {
    rapidjson::Document errors;
    errors.Parse(c.errors);
    // Starts empty, so the bar is expected only between two errors and not before the first.
    std::string text;
    AppendErrorsText(text, errors);
    EXPECT_EQ(text, c.text);
  }
}

}  // namespace
}  // namespace talvik::host
