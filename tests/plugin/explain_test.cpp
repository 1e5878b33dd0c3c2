// CS_ProcessExplained as a host sees it: the plain response with an "Explain"
// member on the spell and on each episode, under the buffer rules of CS_Process.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugin/plugin_host.h"

namespace talvik {
namespace {

namespace fs = std::filesystem;

using ProcessFn = unsigned (*)(int32_t, const char*, char*, unsigned);

std::vector<std::string> ExampleRequests() {
  std::vector<std::string> requests;
  for (const auto& entry : fs::directory_iterator(fs::path(TALVIK_SOURCE_DIR) / "examples")) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".jsonl") || name.ends_with(".expected.jsonl") ||
        name.ends_with(".explain.jsonl")) {
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    for (std::string line; std::getline(in, line);) requests.push_back(line);
  }
  return requests;
}

// The response with every "Explain" member taken out, written as the plug-in
// writes; empty when the text is not a JSON object.
std::string WithoutExplain(const std::string& response) {
  rapidjson::Document document;
  document.Parse(response.data(), response.size());
  if (!document.IsObject()) return {};
  document.RemoveMember("Explain");
  if (document.HasMember("Episodes") && document["Episodes"].IsArray()) {
    for (auto& episode : document["Episodes"].GetArray()) {
      if (episode.IsObject()) episode.RemoveMember("Explain");
    }
  }
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  document.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

TEST(ExplainTest, EveryExampleAnswersAsThePlainCallWithAnExplanationOnEachRecord) {
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  ASSERT_TRUE(host.PrepareDemo());
  const std::vector<std::string> requests = ExampleRequests();
  ASSERT_FALSE(requests.empty());
  for (const std::string& request : requests) {
    const std::string plain = host.Process(request);
    const std::string explained = host.ProcessExplained(request);
    EXPECT_EQ(WithoutExplain(explained), plain) << request;
    rapidjson::Document document;
    document.Parse(explained.c_str());
    ASSERT_TRUE(document.IsObject()) << explained;
    if (!document.HasMember("Episodes")) continue;  // not understood: {}
    EXPECT_TRUE(document.HasMember("Explain")) << explained;
    for (const auto& episode : document["Episodes"].GetArray()) {
      EXPECT_TRUE(episode.HasMember("Explain")) << explained;
    }
  }
}

TEST(ExplainTest, KeepsTheBufferRulesOfThePlainCall) {
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  ASSERT_TRUE(host.PrepareDemo());
  auto explained = reinterpret_cast<ProcessFn>(host.symbol("CS_ProcessExplained"));
  ASSERT_NE(explained, nullptr);
  const std::string request =
      R"({"Group":"APC","Spell":{"Id":"S1","Episodes":[{"Id":"E1","Diagnosis":["A000"]}]}})";
  std::vector<char> small(300, 'x');
  EXPECT_EQ(explained(0, request.c_str(), small.data(), 255), 0u);
  EXPECT_EQ(explained(0, request.c_str(), nullptr, 1000), 0u);
  EXPECT_EQ(std::string(small.begin(), small.end()), std::string(300, 'x'));

  const std::string whole = host.ProcessExplained(request);
  ASSERT_GT(whole.size(), 300u) << "the case needs a response longer than the buffer";
  const unsigned count = explained(0, request.c_str(), small.data(), 300);
  EXPECT_EQ(count, whole.size());
  EXPECT_EQ(std::string(small.data()), whole.substr(0, 299));
  EXPECT_EQ(explained(0, nullptr, small.data(), 300), 3u);
  EXPECT_STREQ(small.data(), "{}");
}

}  // namespace
}  // namespace talvik
