// APCGrouper: the APC mode prepared on the test classification, with helpers
// that group a spell and print findings compactly for comparison.
#ifndef TALVIK_TESTS_MODES_APC_APC_GROUPER_H_
#define TALVIK_TESTS_MODES_APC_APC_GROUPER_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "modes/apc/apc_processor.h"
#include "modes/apc/apc_test_tables.h"

namespace talvik::test {

class APCGrouper {
 public:
  APCGrouper() : data_(LoadTables(ApcTables())) { prepared_ = apc_.Prepare(*data_); }

  bool prepared() const { return prepared_; }
  APCProcessor& apc() { return apc_; }
  const ReferenceData& data() const { return *data_; }

  // A spell with identifier "S1" holding `episodes`, grouped.
  std::unique_ptr<SpellRecord> Group(std::vector<EpisodeRecord> episodes,
                                     ItemMap spellItems = {{"Id", "S1"}}) {
    auto spell = std::make_unique<SpellRecord>();
    spell->items = std::move(spellItems);
    spell->episodes = std::move(episodes);
    EXPECT_TRUE(apc_.Process(*spell));
    return spell;
  }

 private:
  std::unique_ptr<ReferenceData> data_;
  APCProcessor apc_;
  bool prepared_ = false;
};

// "field:code:value:index:section".
inline std::string Describe(const GroupingError& error) {
  return error.field + ":" + std::to_string(static_cast<int32_t>(error.messageCode)) + ":" +
         error.value + ":" + error.index + ":" +
         std::to_string(static_cast<int32_t>(error.section));
}

inline std::vector<std::string> Describe(const std::vector<GroupingError>& errors) {
  std::vector<std::string> described;
  for (const GroupingError& error : errors) described.push_back(Describe(error));
  return described;
}

}  // namespace talvik::test

#endif  // TALVIK_TESTS_MODES_APC_APC_GROUPER_H_
