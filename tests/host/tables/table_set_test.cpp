// TableSet: sets prepared side by side in one process answer exactly as each
// does alone, and as the plug-in's exports do with the same tables.
#include "host/tables/table_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/group_test_support.h"
#include "host/tables/preparation_report.h"
#include "refdata/table_key.h"
#include "refdata/table_set_builder.h"
#include "talvik/talvik.h"

namespace talvik::host {
namespace {

namespace fs = std::filesystem;

// Every request of a few example files: several modes, with errors and without.
std::vector<std::string> Requests() {
  std::vector<std::string> requests;
  for (const char* name : {"em-pairs.jsonl", "apc-episodes.jsonl", "acc-periods.jsonl",
                           "nrd-errors.jsonl", "nac-unbundled.jsonl"}) {
    std::ifstream in(fs::path(TALVIK_SOURCE_DIR) / "examples" / name);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) requests.push_back(line);
    }
  }
  return requests;
}

// The demonstration set built again from its sources with one HRG renamed in
// the emergency triggers, so that its answers differ from the demo set's.
class AlteredDemoSet {
 public:
  AlteredDemoSet() {
    const fs::path sources = dir_ / "sources";
    fs::copy(fs::path(TALVIK_SOURCE_DIR) / "tables" / "demo", sources, fs::copy_options::recursive);
    const fs::path triggers = sources / "TriggerAndRulesToHrg" / "em.csv";
    std::string text = test::ReadFile(triggers);
    for (size_t at; (at = text.find("VB01Z")) != std::string::npos;) text.replace(at, 5, "VB99Z");
    test::WriteFile(triggers, text);
    BuildTableSet(sources, dir_ / "set", kTableKey);
  }
  std::string prefix() const { return (dir_ / "set").string() + "/"; }

 private:
  test::TempDir dir_;
};

std::vector<std::string> GroupAll(TableSet& tables, const std::vector<std::string>& requests) {
  std::vector<std::string> responses;
  for (const std::string& request : requests) responses.push_back(tables.group(request));
  return responses;
}

// What the exports answer, prepared with the demonstration tables.
std::string ExportsResponse(const std::string& request) {
  std::vector<char> buffer(256);
  for (;;) {
    const unsigned count = CS_Process(0, request.c_str(), buffer.data(), buffer.size());
    if (count < buffer.size()) return std::string(buffer.data(), count - 1);
    buffer.resize(count + 1);
  }
}

std::string ExportsSchema() {
  std::string text(CS_GetSchema(nullptr, 0) + 1, '\0');
  text.resize(CS_GetSchema(text.data(), static_cast<unsigned>(text.size())) - 1);
  return text;
}

TEST(TableSetTest, SetsSideBySideAnswerAsEachAlone) {
  const AlteredDemoSet altered;
  const std::vector<std::string> requests = Requests();
  std::vector<std::string> demoAlone, alteredAlone;
  std::string demoSchema;
  {
    TableSet demo(TALVIK_DEMO_TABLES);
    ASSERT_TRUE(demo.prepare());
    demoAlone = GroupAll(demo, requests);
    demoSchema = demo.schema();
  }
  {
    TableSet other(altered.prefix());
    ASSERT_TRUE(other.prepare()) << DescribePreparation(other.report(), other.directory());
    alteredAlone = GroupAll(other, requests);
  }
  // EM-P1 groups to VB01Z with the demonstration tables only.
  ASSERT_NE(demoAlone.front().find("\"VB01Z\""), std::string::npos) << demoAlone.front();
  ASSERT_EQ(alteredAlone.front().find("\"VB01Z\""), std::string::npos) << alteredAlone.front();

  // Both alive, prepared in turn, asked in turn; a set that fails to prepare
  // beside them takes nothing from either.
  TableSet demo(TALVIK_DEMO_TABLES);
  TableSet other(altered.prefix());
  TableSet broken("/nonexistent/");
  ASSERT_TRUE(demo.prepare());
  ASSERT_TRUE(other.prepare());
  EXPECT_FALSE(broken.prepare());
  EXPECT_EQ(broken.report().missingFiles.size(), 6u);
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(demo.group(requests[i]), demoAlone[i]) << requests[i];
    EXPECT_EQ(other.group(requests[i]), alteredAlone[i]) << requests[i];
    broken.group(requests[i]);
  }
  EXPECT_EQ(demo.schema(), demoSchema);

  // Preparing one again changes nothing for the other; a moved set keeps
  // answering from its own tables.
  ASSERT_TRUE(other.prepare());
  TableSet moved = std::move(demo);
  EXPECT_EQ(GroupAll(moved, requests), demoAlone);
  EXPECT_EQ(GroupAll(other, requests), alteredAlone);

  // The exports answer alike, byte for byte, and are not touched by the sets.
  ASSERT_TRUE(CS_Prepare(TALVIK_DEMO_TABLES));
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(ExportsResponse(requests[i]), demoAlone[i]) << requests[i];
  }
  EXPECT_EQ(ExportsSchema(), demoSchema);
}

TEST(TableSetTest, ResponsesComeWholeHoweverLong) {
  TableSet demo(TALVIK_DEMO_TABLES);
  ASSERT_TRUE(demo.prepare());
  ASSERT_TRUE(CS_Prepare(TALVIK_DEMO_TABLES));
  // The spell Id comes back in the response: far past the buffer's first size.
  const std::string longId(300 * 1024, 'x');
  const std::string request =
      R"({"Group":"EM","Spell":{"Id":")" + longId +
      R"(","Episodes":[{"Id":"1","Age":"40","Invest":["03"],"Treat":["01"]}]}})";
  const std::string response = demo.group(request);
  EXPECT_NE(response.find(longId), std::string::npos);
  EXPECT_EQ(response, ExportsResponse(request));
  // Then a short one again, from the same buffer.
  const std::string shortRequest = Requests().front();
  EXPECT_EQ(demo.group(shortRequest), ExportsResponse(shortRequest));
  // A request is read up to its first NUL, as a host would pass it.
  EXPECT_EQ(demo.group(shortRequest + std::string(1, '\0') + "garbage"),
            ExportsResponse(shortRequest));
}

}  // namespace
}  // namespace talvik::host
