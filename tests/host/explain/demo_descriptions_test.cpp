// The words each demonstration table set ships for people: for every HRG its
// tables can give and every rule set they hold, for its own codes only, and
// in words meant for coders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host/csv/csv_codec.h"
#include "host/explain/code_descriptions.h"
#include "refdata/reference_data.h"

namespace talvik::host {
namespace {

// The groups a consultation falls back to without a table row, and the
// grouping method flags.
const std::set<std::string> kWithoutRows = {"WF01A", "WF01B", "WF01C", "WF01D", "WF02A",
                                            "WF02B", "WF02C", "WF02D", "M",     "B",
                                            "P",     "G",     "D",     "O",     "U"};

// Each HRG of a set's plain trigger table with the descriptions its rows give.
std::map<std::string, std::set<std::string>> RowWords(const std::string& set) {
  std::map<std::string, std::set<std::string>> words;
  const std::filesystem::path dir =
      std::filesystem::path(TALVIK_SOURCE_DIR) / "tables" / set / "TriggerAndRulesToHrg";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path());
    std::string line;
    std::getline(in, line);  // the header
    std::vector<std::string> cells;
    std::string error;
    while (std::getline(in, line)) {
      if (SplitCsvRow(line, ',', cells, error) && cells.size() >= 6) {
        words[cells[4]].insert(cells[5]);
      }
    }
  }
  return words;
}

struct DemoSet {
  const char* name;
  const char* tables;
};

class DemoDescriptionsTest : public testing::TestWithParam<DemoSet> {};

TEST_P(DemoDescriptionsTest, DescribeEveryCodeAndRuleSetOfTheirOwnSet) {
  CodeDescriptions words;
  const std::string file =
      std::string(TALVIK_SOURCE_DIR) + "tables/" + GetParam().name + "/Descriptions.csv";
  EXPECT_TRUE(words.load(file).empty()) << file;
  ReferenceData data;
  ASSERT_TRUE(data.load(GetParam().tables));

  std::set<std::string> given = kWithoutRows;
  for (const auto& [hierarchy, items] : data.triggers()) {
    for (const auto& [item, values] : items) {
      for (const auto& [value, groups] : values) {
        for (const TriggerGroup& group : groups) {
          for (const TriggerRow& row : group.rows) given.insert(row.hrg);
        }
      }
    }
  }
  // An HRG that every row of the set's own sources names alike has those
  // words (the error groups the Code table names have words of their own).
  for (const auto& [hrg, texts] : RowWords(GetParam().name)) {
    const bool errorGroup = data.codes().find(hrg) != data.codes().end();
    // A row's words that only name its code say nothing.
    if (texts.size() != 1 || errorGroup || texts.begin()->find(hrg) != std::string::npos) continue;
    EXPECT_EQ(words.describe(hrg), *texts.begin()) << GetParam().name << ": " << hrg;
  }
  for (const std::string& code : given) {
    EXPECT_FALSE(words.describe(code).empty()) << GetParam().name << ": " << code;
  }
  // The error groups the Code table names, which no row needs to give.
  for (const auto& [code, text] : data.codes()) given.insert(code);
  for (const auto& [name, rules] : data.ruleSets()) {
    EXPECT_FALSE(words.describe(name).empty()) << GetParam().name << ": rule set " << name;
  }
  // Nothing else: no words for an HRG the set does not give, none that only
  // repeat their code or speak of the tables' workings.
  const std::regex hrg("[A-Z]{2}[0-9]{2}[A-Z]");
  const std::regex internals("(^|[^a-z])(rows?|kept|HRG[0-9]|table)([^a-z]|$)");
  for (const auto& [code, text] : words.entries()) {
    if (std::regex_match(code, hrg)) {
      EXPECT_TRUE(given.contains(code)) << GetParam().name << ": words for " << code;
    }
    if (code.size() > 1) {
      EXPECT_EQ(text.find(code), std::string::npos) << GetParam().name << ": " << text;
    }
    EXPECT_FALSE(std::regex_search(text, internals)) << GetParam().name << ": " << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, DemoDescriptionsTest,
                         testing::Values(DemoSet{"demo", TALVIK_DEMO_TABLES},
                                         DemoSet{"demo-next", TALVIK_DEMO_NEXT_TABLES}),
                         [](const testing::TestParamInfo<DemoSet>& info) {
                           return std::string(info.index == 0 ? "demo" : "demo_next");
                         });

}  // namespace
}  // namespace talvik::host
