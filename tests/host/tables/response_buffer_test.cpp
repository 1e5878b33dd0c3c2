// ResponseBuffer: a response beyond the bound a host passes on is measured but
// never held, so that one request asking for a gigabyte costs no memory.
#include "host/tables/response_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "host/tables/table_set.h"

namespace talvik::host {
namespace {

// One episode whose diagnosis list the request asks for `copies` times more.
std::string RepeatedListRequest(int copies) {
  std::string diagnoses = R"("K358")";
  for (int i = 0; i < 100; ++i) diagnoses += R"(,"E119")";
  std::string extra;
  for (int i = 0; i < copies; ++i) extra += std::string(i ? "," : "") + R"("Diagnosis")";
  return R"({"Group":"APC","Spell":{"Id":"S","Episodes":[{"Id":"1","Age":"34","Diagnosis":[)" +
         diagnoses + R"(]}]},"ExtraEpisodeItems":[)" + extra + "]}";
}

TEST(ResponseBufferTest, AResponseBeyondTheBoundIsMeasuredButNotHeld) {
  TableSet set(TALVIK_DEMO_TABLES);
  ASSERT_TRUE(set.prepare());
  ResponseBuffer buffer(set.processor());
  // About 12 MB of response from a request of 200 KB.
  const std::string request = RepeatedListRequest(17000);

  buffer.process(request.c_str(), kMaxResponseBytes);
  EXPECT_GT(buffer.fullLength(), kMaxResponseBytes);
  EXPECT_LE(buffer.size(), kMaxResponseBytes);

  // Without the bound the same request grows the buffer to hold it all.
  const size_t bounded = buffer.fullLength();
  buffer.process(request.c_str());
  EXPECT_EQ(buffer.fullLength(), bounded);
  EXPECT_GT(buffer.size(), bounded);

  // A response within the bound is whole.
  const std::string small = RepeatedListRequest(1);
  const std::string_view response = buffer.process(small.c_str(), kMaxResponseBytes);
  EXPECT_EQ(response.size(), buffer.fullLength());
  EXPECT_EQ(response, set.group(small));
}

}  // namespace
}  // namespace talvik::host
