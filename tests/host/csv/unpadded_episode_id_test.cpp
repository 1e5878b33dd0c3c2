// IsUnpaddedEpisodeId: which errors of a response are an episode Id that
// lost its leading zero.
#include "host/csv/unpadded_episode_id.h"

#include <gtest/gtest.h>

#include <string>

namespace talvik::host {
namespace {

// Field, Message and Value must all fit: Id, is invalid, and one digit from 1 to 9. Thus 9 counts,
// but 0, 10 and 1a do not, nor does 1 when the message is that it is not unique. Index may be
// missing.
TEST(UnpaddedEpisodeIdTest, OnlyAnInvalidIdShortOfItsZeroCounts) {
  struct Case {
    std::string error;
    bool unpadded;
  };
  const Case cases[] = {
      {R"({"Field":"Id","Message":"is invalid","Value":"1","Index":""})", true},
      {R"({"Field":"Id","Message":"is invalid","Value":"9"})", true},
      {R"({"Field":"Id","Message":"is invalid","Value":"01"})", false},
      {R"({"Field":"Id","Message":"is invalid","Value":"10"})", false},
      {R"({"Field":"Id","Message":"is invalid","Value":"0"})", false},
      {R"({"Field":"Id","Message":"is invalid","Value":"1a"})", false},
      {R"({"Field":"Id","Message":"is invalid","Value":""})", false},
      {R"({"Field":"Id","Message":"is not unique","Value":"1"})", false},
      {R"({"Field":"Age","Message":"is invalid","Value":"1"})", false},
      {R"("Id")", false},
  };
  for (const Case& c : cases) {
    rapidjson::Document error;
    // The last case parses to a string and not an object. The function must answer false for it
    // without looking up members, which RapidJSON allows only on objects.
    error.Parse(c.error.c_str());
    EXPECT_EQ(IsUnpaddedEpisodeId(error), c.unpadded) << c.error;
  }
}

}  // namespace
}  // namespace talvik::host
