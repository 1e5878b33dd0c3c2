// Preparing the processor: loading the tables, registering and preparing the
// modes, and what a failed or repeated preparation leaves in force.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "plugin/processor.h"
#include "support/grouped_response.h"
#include "support/table_fixture.h"

namespace talvik {
namespace {

const char kEmRequest[] =
    R"({"Group":"EM","Spell":{"Id":"S1","Episodes":[{"Id":"1","Age":"40","Invest":["01"],"Treat":["01"]}]}})";

using test::Respond;

std::string Schema(Processor& processor) {
  std::vector<char> buffer(processor.GetSchema(nullptr, 0) + 1);
  processor.GetSchema(buffer.data(), static_cast<unsigned>(buffer.size()));
  return buffer.data();
}

// True when the demonstration tables loaded; whether every mode prepared is
// DemonstrationTablesPrepareEveryMode's business.
bool PrepareDemo(Processor& processor) {
  processor.Prepare(TALVIK_DEMO_TABLES);
  return processor.lastPrepare().loaded;
}

std::vector<std::string> RegisteredModes(const Processor& processor) {
  std::vector<std::string> names;
  for (const char* name : {"ACC", "APC", "EM", "NAC", "NCC", "NRD", "PCC"}) {
    if (processor.mode(name)) names.push_back(name);
  }
  return names;
}

const std::vector<std::string> kAllModes = {"ACC", "APC", "EM", "NAC", "NCC", "NRD", "PCC"};

// Tables that load but contradict each other: a rule names a missing list.
test::PlainTables InconsistentTables() {
  test::PlainTables tables;
  tables.ruleDefs = "TRUE,True,,,,,\nEM_CHILD,DataItemInList,Age,1,1,,NO_SUCH_LIST\n";
  return tables;
}

TEST(PrepareTest, DemonstrationTablesPrepareEveryMode) {
  auto processor = std::make_unique<Processor>();
  EXPECT_TRUE(RegisteredModes(*processor).empty());
  EXPECT_TRUE(processor->Prepare(TALVIK_DEMO_TABLES));
  EXPECT_EQ(RegisteredModes(*processor), kAllModes);
  const PrepareReport& report = processor->lastPrepare();
  EXPECT_TRUE(report.loaded);
  EXPECT_TRUE(report.missingFiles.empty());
  EXPECT_TRUE(report.loaderMessage.empty());
  EXPECT_TRUE(report.failedModes.empty()) << ::testing::PrintToString(report.failedModes);
}

TEST(PrepareTest, FilesThatCannotBeOpenedRegisterNothing) {
  const std::string demo = TALVIK_DEMO_TABLES;
  // Without its trailing separator the file names run on from the last component.
  for (const std::string& prefix :
       {std::string("/nonexistent/"), demo.substr(0, demo.size() - 1)}) {
    auto processor = std::make_unique<Processor>();
    EXPECT_FALSE(processor->Prepare(prefix.c_str())) << prefix;
    EXPECT_FALSE(processor->lastPrepare().loaded);
    EXPECT_EQ(processor->lastPrepare().missingFiles, ReferenceData::FileNames());
    EXPECT_TRUE(RegisteredModes(*processor).empty());
    EXPECT_NE(Respond(*processor, kEmRequest).find("Unknown grouping method"), std::string::npos);
  }
  auto processor = std::make_unique<Processor>();
  EXPECT_FALSE(processor->Prepare(nullptr));
  EXPECT_TRUE(RegisteredModes(*processor).empty());
}

TEST(PrepareTest, LoaderMessageStopsThePreparation) {
  test::TableDirectory tables(InconsistentTables());
  auto processor = std::make_unique<Processor>();
  EXPECT_FALSE(processor->Prepare(tables.prefix().c_str()));
  const PrepareReport& report = processor->lastPrepare();
  EXPECT_FALSE(report.loaded);
  EXPECT_EQ(report.loaderMessage, "InputRules - Rule list missing from list database");
  EXPECT_EQ(report.loaderDetail,
            "RuleDefs record 2 (rule set \"EM_CHILD\") names the list \"NO_SUCH_LIST\", which "
            "Lists does not hold");
  EXPECT_TRUE(RegisteredModes(*processor).empty());
  EXPECT_NE(Respond(*processor, kEmRequest).find("Unknown grouping method"), std::string::npos);
}

// Tables that load but lack what the modes look up: the modes that fail are
// named, and every mode stays registered and answers requests.
TEST(PrepareTest, ModesThatFailToPrepareStayRegistered) {
  test::PlainTables empty;
  empty.ruleDefs = "TRUE,True,,,,,\n";
  test::TableDirectory tables(empty);
  auto processor = std::make_unique<Processor>();
  EXPECT_FALSE(processor->Prepare(tables.prefix().c_str()));
  const PrepareReport& report = processor->lastPrepare();
  EXPECT_TRUE(report.loaded);
  EXPECT_FALSE(report.failedModes.empty());
  // Each failed mode names what it looked for and did not find.
  ASSERT_EQ(report.failedModeMisses.size(), report.failedModes.size());
  for (size_t i = 0; i < report.failedModes.size(); ++i) {
    const std::vector<std::string>& misses = report.failedModeMisses[i];
    EXPECT_FALSE(misses.empty()) << report.failedModes[i];
    const std::string expected = report.failedModes[i] == "EM"
                                     ? R"(hierarchy "EM" with trigger item "Combination")"
                                     : R"(list "Approach" (Lists))";
    if (report.failedModes[i] == "EM" || report.failedModes[i] == "APC") {
      EXPECT_NE(std::find_if(misses.begin(), misses.end(),
                             [&](const std::string& miss) {
                               return miss.find(expected) != std::string::npos;
                             }),
                misses.end())
          << report.failedModes[i] << ": " << ::testing::PrintToString(misses);
    }
  }
  EXPECT_EQ(RegisteredModes(*processor), kAllModes);
  for (const std::string& mode : kAllModes) {
    std::string request = R"({"Group":")" + mode + R"(","Spell":{"Episodes":[{"Id":"1"}]}})";
    EXPECT_EQ(Respond(*processor, request).find("Unknown grouping method"), std::string::npos)
        << mode;
  }
}

// A reload that fails for any reason (files, a loader message, a mode that
// does not prepare) leaves the tables and the modes prepared from them in
// force; a later successful one replaces both. (Run under AddressSanitizer this
// also shows that no mode is left pointing into released tables.)
TEST(PrepareTest, FailedReloadKeepsThePreviousTables) {
  auto processor = std::make_unique<Processor>();
  ASSERT_TRUE(PrepareDemo(*processor));
  const std::string response = Respond(*processor, kEmRequest);
  const std::string schema = Schema(*processor);
  ASSERT_NE(response.find(R"("HRG":"VB)"), std::string::npos) << response;

  test::TableDirectory inconsistent(InconsistentTables());
  EXPECT_FALSE(processor->Prepare(inconsistent.prefix().c_str()));
  EXPECT_EQ(processor->lastPrepare().loaderMessage,
            "InputRules - Rule list missing from list database");
  EXPECT_EQ(Respond(*processor, kEmRequest), response);

  EXPECT_FALSE(processor->Prepare("/nonexistent/"));
  EXPECT_EQ(Respond(*processor, kEmRequest), response);
  EXPECT_EQ(RegisteredModes(*processor), kAllModes);

  // Tables that load but that no mode can prepare from.
  test::PlainTables bare;
  bare.ruleDefs = "TRUE,True,,,,,\n";
  test::TableDirectory unpreparable(bare);
  EXPECT_FALSE(processor->Prepare(unpreparable.prefix().c_str()));
  EXPECT_TRUE(processor->lastPrepare().loaded);
  EXPECT_FALSE(processor->lastPrepare().failedModes.empty());
  EXPECT_EQ(Respond(*processor, kEmRequest), response);
  EXPECT_EQ(Schema(*processor), schema);

  ASSERT_TRUE(PrepareDemo(*processor));
  EXPECT_EQ(Respond(*processor, kEmRequest), response);
  EXPECT_EQ(Schema(*processor), schema);
}

// Every preparation rebuilds the modes' field lists rather than adding to them.
TEST(PrepareTest, RepeatedPreparationDescribesTheSameModes) {
  auto processor = std::make_unique<Processor>();
  ASSERT_TRUE(PrepareDemo(*processor));
  const std::string schema = Schema(*processor);
  const std::string response = Respond(*processor, kEmRequest);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(PrepareDemo(*processor));
    EXPECT_EQ(Schema(*processor), schema);
    EXPECT_EQ(Respond(*processor, kEmRequest), response);
  }
}

}  // namespace
}  // namespace talvik
