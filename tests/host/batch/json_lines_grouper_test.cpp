// JsonLinesGrouper's count of a response: successful only when it begins
// with the spell's success and no episode says "Success":false, wherever in
// the response that stands.
#include "host/batch/json_lines_grouper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/tables/mode_catalog.h"
#include "host/tables/table_set.h"

namespace talvik::host {
namespace {

// Answers every request with the request itself, so that a test writes the
// response it needs.
class EchoProcessor final : public IProcessor {
 public:
  unsigned Process(int32_t, const char* request, char* output, unsigned outputSize) override {
    const size_t length = std::strlen(request);
    if (length + 1 > outputSize) return static_cast<unsigned>(length);
    std::memcpy(output, request, length + 1);
    return static_cast<unsigned>(length + 1);
  }
  unsigned GetSchema(char*, unsigned) override { return 0; }
  bool Prepare(const char*) override { return true; }
  unsigned ProcessExplained(int32_t unused, const char* request, char* output,
                            unsigned outputSize) override {
    return Process(unused, request, output, outputSize);
  }
};

const ModeCatalog& DemoCatalog() {
  static const ModeCatalog catalog = [] {
    TableSet tables(TALVIK_DEMO_TABLES);
    ModeCatalog parsed;
    EXPECT_TRUE(tables.prepare() && parsed.parse(tables.schema()));
    return parsed;
  }();
  return catalog;
}

TEST(JsonLinesGrouperTest, CountsAnEpisodeFailureWhereverItStands) {
  struct Case {
    std::string member;  // what follows the padding in the episode
    bool failed;
  };
  const std::vector<Case> cases = {
      {"\"Success\":false", true}, {"\"Success\":true", false},    {"\"Success\":\"false\"", false},
      {"\"Succes\":false", false}, {"\"NoSuccess\":false", false},
  };
  EchoProcessor echo;
  for (const Case& c : cases) {
    // The member at every offset against the blocks a scan may take, and at
    // the very end of the response.
    for (size_t padding = 0; padding <= 40; ++padding) {
      for (const std::string& end : {std::string("}],\"Group\":\"APC\"}"), std::string()}) {
        const std::string response = "{\"Success\":true,\"Episodes\":[{\"Note\":\"" +
                                     std::string(padding, 'x') + "\"," + c.member + end;
        JsonLinesGrouper grouper(echo, DemoCatalog(), kMaxLineBytes);
        Batch batch;
        batch.firstLine = 1;
        batch.text = response + "\n";
        BatchResult result;
        grouper.group(batch, result);
        // Without its end the response is no JSON: only the counts of a
        // whole one name the method.
        const ModeCounts& counts = result.stats.mode(end.empty() ? kUnknownModeName : "APC");
        EXPECT_EQ(counts.withErrors, c.failed ? 1u : 0u)
            << c.member << " after " << padding << " bytes" << (end.empty() ? ", last" : "");
        EXPECT_EQ(counts.successful, c.failed ? 0u : 1u);
        EXPECT_EQ(result.output, response + "\n");
      }
    }
  }
}

}  // namespace
}  // namespace talvik::host
