// The explanation tree of the terminal: the path shows each rule set with the
// words of the descriptions file beside its name, for the rules that held and
// for those of the rows passed over.
#include "host/explain/explain_tree.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace talvik::host {
namespace {

TEST(ExplainTreeTest, RuleSetsAreShownWithTheirWords) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "talvik-explain-tree-words.csv";
  std::ofstream(file) << "Code,Description\nACC_ORGANS3,three or more organs supported\n"
                         "ACC_ORGANS4,four or more organs supported\n";
  CodeDescriptions words;
  ASSERT_TRUE(words.load(file.string()).empty());
  std::filesystem::remove(file);
  rapidjson::Document response;
  response.Parse(R"json({"Success":true,"Episodes":[{"Id":"1","HRG":"XC04Z","Explain":{
      "HRG":"XC04Z","Steps":[{"Step":"ACC1 ACC_CCUF","Row":"ACC1 ACC_CCUF 01 #4",
      "Outcome":"01 gives XC04Z","Rules":[{"RuleSet":"ACC_ORGANS3",
      "Rule":"the values add up to at least 3 (here 3)","Held":true}],
      "Tried":[{"Row":"ACC1 ACC_CCUF 01 #3","HRG":"XC03Z","Failed":{"RuleSet":"ACC_ORGANS4",
      "Rule":"the values add up to at least 4 (here 3)","Held":false}}]}]}}]})json");
  ASSERT_TRUE(response.IsObject());
  const std::string tree = RenderExplainTree(response, "ACC", words);
  EXPECT_NE(tree.find("holds: ACC_ORGANS3 (three or more organs supported) the values add up to "
                      "at least 3 (here 3)"),
            std::string::npos)
      << tree;
  EXPECT_NE(tree.find("not XC03Z [ACC1 ACC_CCUF 01 #3]: fails: ACC_ORGANS4 (four or more organs "
                      "supported) the values add up to at least 4 (here 3)"),
            std::string::npos)
      << tree;
}

}  // namespace
}  // namespace talvik::host
