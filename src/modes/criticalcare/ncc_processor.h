// NCCProcessor: the "NCC" grouping mode. Placeholder until the mode is built.
#ifndef TALVIK_MODES_CRITICALCARE_NCC_PROCESSOR_H_
#define TALVIK_MODES_CRITICALCARE_NCC_PROCESSOR_H_

#include "model/mode_field_lists.h"
#include "plugin/mode_processor.h"

namespace talvik {

class NCCProcessor final : public IModeProcessor {
 public:
  const char* Name() const override { return "NCC"; }
  const char* Description() const override { return "Neonatal Critical Care (NCC)"; }
  bool Prepare(const ReferenceData& data) override;
  bool Process(SpellRecord& spell) override;
  const StringList& OutputSpellFields() const override { return fields_.outputSpell; }
  const StringList& OutputEpisodeFields() const override { return fields_.outputEpisode; }
  const StringList& InputSpellFields() const override { return fields_.inputSpell; }
  const StringList& InputEpisodeFields() const override { return fields_.inputEpisode; }
  int32_t MaxEpisodes() const override { return 87; }
  bool HideSpellOutput() const override { return true; }

 private:
  ModeFieldLists fields_;
};

}  // namespace talvik

#endif  // TALVIK_MODES_CRITICALCARE_NCC_PROCESSOR_H_
