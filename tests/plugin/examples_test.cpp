// The example requests under examples/: every line of <name>.jsonl, grouped
// with the demonstration tables, gives the same line of <name>.expected.jsonl.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugin/plugin_host.h"

namespace talvik {
namespace {

namespace fs = std::filesystem;

const std::string kExpectedSuffix = ".expected.jsonl";

// The size check comes first because the subtraction would wrap round for a text shorter than the
// suffix.
bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Binary mode keeps a carriage return as part of the line, so line endings count in the
// comparison.
std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Expected and explanation files also end in ".jsonl" and have to be excluded by their longer
// suffixes. A missing directory gives an empty list, which makes the test skip.
std::vector<fs::path> RequestFiles() {
  std::vector<fs::path> files;
  const fs::path dir = fs::path(TALVIK_SOURCE_DIR) / "examples";
  if (!fs::is_directory(dir)) return files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (EndsWith(name, ".jsonl") && !EndsWith(name, kExpectedSuffix) &&
        !EndsWith(name, ".explain.jsonl")) {
      files.push_back(entry.path());
    }
  }
  // Directory iteration has no defined order; sorting keeps the order of the runs stable.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ExamplesTest, EveryExampleGivesItsExpectedResponse) {
  const std::vector<fs::path> files = RequestFiles();
  if (files.empty()) GTEST_SKIP() << "no example requests";
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  EXPECT_TRUE(host.PrepareDemo()) << "a mode did not prepare with the demonstration tables";
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    // Six is the length of ".jsonl": "a.jsonl" leads to "a.expected.jsonl".
    const fs::path expectedFile =
        file.parent_path() / (name.substr(0, name.size() - 6) + kExpectedSuffix);
    if (!fs::exists(expectedFile)) {
      // Reports the gap and goes on, so the remaining files are still compared.
      ADD_FAILURE() << name << ": no " << expectedFile.filename().string();
      continue;
    }
    const std::vector<std::string> requests = Lines(file);
    const std::vector<std::string> expected = Lines(expectedFile);
    EXPECT_EQ(requests.size(), expected.size())
        << name << " and " << expectedFile.filename().string() << " differ in length";
    // Stops at the shorter file; the difference in length has already been reported above.
    for (size_t i = 0; i < std::min(requests.size(), expected.size()); ++i) {
      EXPECT_EQ(host.Process(requests[i]), expected[i]) << name << ":" << i + 1;
    }
  }
}

}  // namespace
}  // namespace talvik
