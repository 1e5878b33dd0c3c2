// FakeMode: a grouping mode whose answers a test sets, for exercising the
// request handling and the writers without reference data.
#ifndef TALVIK_TESTS_PLUGIN_FAKE_MODE_H_
#define TALVIK_TESTS_PLUGIN_FAKE_MODE_H_

#include <functional>
#include <string>

#include "model/records.h"
#include "modes/mode_processor.h"

namespace talvik {

// Hands back whatever its public fields hold at the time of the call. The field-list getters
// return references to those fields, so a test may change them between calls, but the object must
// outlive the references. Preparation ignores its data and succeeds.
class FakeMode final : public IModeProcessor {
 public:
  explicit FakeMode(const char* name, const char* description = "Fake mode")
      : name_(name), description_(description) {}

  const char* Name() const override { return name_; }
  const char* Description() const override { return description_; }
  bool Prepare(const ReferenceData&) override { return true; }
  // With no function set, the spell is left as it is and counts as processed; calling an empty
  // std::function would throw.
  bool Process(SpellRecord& spell) override { return process ? process(spell) : true; }
  const StringList& OutputSpellFields() const override { return outputSpell; }
  const StringList& OutputEpisodeFields() const override { return outputEpisode; }
  const StringList& InputSpellFields() const override { return inputSpell; }
  const StringList& InputEpisodeFields() const override { return inputEpisode; }
  int32_t MaxEpisodes() const override { return maxEpisodes; }
  bool HideSpellOutput() const override { return hideSpellOutput; }

  std::function<bool(SpellRecord&)> process;
  StringList outputSpell;
  StringList outputEpisode;
  StringList inputSpell;
  StringList inputEpisode;
  int32_t maxEpisodes = 1;
  bool hideSpellOutput = true;

 private:
  // Only the pointers are kept, so the strings must outlive the mode.
  const char* name_;
  const char* description_;
};

}  // namespace talvik

#endif  // TALVIK_TESTS_PLUGIN_FAKE_MODE_H_
