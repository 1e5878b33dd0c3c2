// ListedFieldsMode: a grouping mode that publishes its four field lists from
// one ModeFieldLists, which its Prepare fills.
#ifndef TALVIK_MODES_LISTED_FIELDS_MODE_H_
#define TALVIK_MODES_LISTED_FIELDS_MODE_H_

#include "modes/mode_field_lists.h"
#include "modes/mode_processor.h"

namespace talvik {

class ListedFieldsMode : public IModeProcessor {
 public:
  const StringList& OutputSpellFields() const final { return fields_.outputSpell.names(); }
  const StringList& OutputEpisodeFields() const final { return fields_.outputEpisode.names(); }
  const std::vector<OutputName>* OutputSpellNames() const final {
    return &fields_.outputSpell.resolved();
  }
  const std::vector<OutputName>* OutputEpisodeNames() const final {
    return &fields_.outputEpisode.resolved();
  }
  const StringList& InputSpellFields() const final { return fields_.inputSpell; }
  const StringList& InputEpisodeFields() const final { return fields_.inputEpisode; }

 protected:
  ModeFieldLists fields_;
};

}  // namespace talvik

#endif  // TALVIK_MODES_LISTED_FIELDS_MODE_H_
