// GroupingHarness: a processor prepared from purpose-built tables, answering
// requests as the plug-in does. The tables' directory lives as long as the
// harness, so a test can prepare again from other tables.
#ifndef TALVIK_TESTS_MODES_OTHER_GROUPING_HARNESS_H_
#define TALVIK_TESTS_MODES_OTHER_GROUPING_HARNESS_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "plugin/processor.h"
#include "support/grouped_response.h"
#include "support/table_fixture.h"

namespace talvik::test {

class GroupingHarness {
 public:
  explicit GroupingHarness(const PlainTables& tables) { prepare(tables); }

  // Prepares the processor from `tables`, the first time; later, prepares its
  // mode objects again, since the processor keeps the set in force when any
  // mode fails. The modes of other chapters find nothing of theirs and fail;
  // that is expected.
  void prepare(const PlainTables& tables) {
    directories_.push_back(std::make_unique<TableDirectory>(tables));
    const std::string prefix = directories_.back()->prefix();
    if (directories_.size() == 1) {
      processor_.Prepare(prefix.c_str());
      const PrepareReport& report = processor_.lastPrepare();
      ASSERT_TRUE(report.loaded) << report.loaderMessage;
      failed_ = report.failedModes;
      return;
    }
    tables_.push_back(std::make_unique<ReferenceData>());
    ASSERT_TRUE(tables_.back()->load(prefix));
    failed_.clear();
    for (const char* name : {"ACC", "APC", "EM", "NAC", "NCC", "NRD", "PCC"}) {
      IModeProcessor* mode = processor_.mode(name);
      if (mode && !mode->Prepare(*tables_.back())) failed_.push_back(name);
    }
  }

  // Whether the named mode prepared in the last preparation.
  bool prepared(const std::string& mode) const {
    return std::find(failed_.begin(), failed_.end(), mode) == failed_.end();
  }

  std::string group(const std::string& request) { return Respond(processor_, request); }

  IModeProcessor& mode(const std::string& name) { return *processor_.mode(name); }

 private:
  Processor processor_;
  std::vector<std::unique_ptr<TableDirectory>> directories_;
  // The tables of later preparations, which the modes point into.
  std::vector<std::unique_ptr<ReferenceData>> tables_;
  std::vector<std::string> failed_;
};

// The lists every rule evaluator needs.
inline const char* const kApproachAndSite = "Approach,Y751,0\nSite,Z941,0\n";

// A one-episode request of `mode` with spell Id "S" and episode Id "1".
inline std::string OneEpisode(const std::string& mode, const std::string& members,
                              const std::string& extra = "") {
  return R"({"Group":")" + mode + R"(","Spell":{"Id":"S","Episodes":[{"Id":"1")" +
         (members.empty() ? "" : "," + members) + "}]}" + extra + "}";
}

// The response to such a request whose episode ends with `result` (what
// follows its "Success" member).
inline std::string OneEpisodeResponse(bool spellSuccess, bool episodeSuccess,
                                      const std::string& result) {
  return std::string(R"({"Success":)") + (spellSuccess ? "true" : "false") +
         R"(,"Id":"S","Episodes":[{"Id":"1","Success":)" + (episodeSuccess ? "true" : "false") +
         result + "}]}";
}

}  // namespace talvik::test

#endif  // TALVIK_TESTS_MODES_OTHER_GROUPING_HARNESS_H_
