// Helpers of the neonatal and paediatric critical care tests: one processor
// prepared with the demonstration tables, episodes built from a base of valid
// items, and grouping through the processor's JSON boundary (Respond, from
// support/grouped_response.h) or its mode.
#ifndef TALVIK_TESTS_MODES_CRITICALCARE_NCC_PCC_DEMO_H_
#define TALVIK_TESTS_MODES_CRITICALCARE_NCC_PCC_DEMO_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/records.h"
#include "plugin/processor.h"
#include "support/grouped_response.h"

namespace talvik::test {

// The processor shared by every test of the folder's neonatal and paediatric
// cases, prepared once with the demonstration tables.
inline Processor& DemoProcessor() {
  static Processor processor;
  static const bool prepared [[maybe_unused]] = processor.Prepare(TALVIK_DEMO_TABLES);
  return processor;
}

// Fails the calling test unless the demonstration tables loaded and `mode`
// prepared from them.
inline void ExpectPrepared(const char* mode) {
  const PrepareReport& report = DemoProcessor().lastPrepare();
  ASSERT_TRUE(report.loaded) << report.loaderMessage;
  ASSERT_EQ(std::count(report.failedModes.begin(), report.failedModes.end(), mode), 0)
      << mode << " did not prepare";
}

// An item to set (a value) or to remove (nullopt) on top of a base episode.
using Override = std::pair<std::string, std::optional<std::string>>;

inline EpisodeRecord Episode(std::vector<Override> base, const std::vector<Override>& overrides,
                             std::optional<StringList> codes) {
  EpisodeRecord episode;
  base.insert(base.end(), overrides.begin(), overrides.end());
  for (const auto& [name, value] : base) {
    if (value) {
      episode.setItem(name, *value);
    } else {
      episode.items.erase(name);
    }
  }
  if (codes) episode.arrays["CCAC"] = *codes;
  return episode;
}

// Groups the episodes as one spell through the mode registered as `mode`.
inline void GroupSpell(const char* mode, SpellRecord& spell) {
  IModeProcessor* processor = DemoProcessor().mode(mode);
  ASSERT_NE(processor, nullptr);
  EXPECT_TRUE(processor->Process(spell));
}

// What the error list of a record says, one "Field Value Index Message" each.
inline std::vector<std::string> Errors(const EpisodeRecord& record) {
  std::vector<std::string> texts;
  for (const GroupingError& error : record.errors) {
    texts.push_back(error.field + " " + error.value + " " + error.index + " " +
                    MessageText(error.messageCode));
  }
  return texts;
}

inline std::optional<std::string> Item(const EpisodeRecord& record, const char* name) {
  const std::string* value = record.findItem(name);
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

}  // namespace talvik::test

#endif  // TALVIK_TESTS_MODES_CRITICALCARE_NCC_PCC_DEMO_H_
