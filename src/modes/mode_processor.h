// IModeProcessor: the interface every grouping mode implements. The processor
// registers one object per mode under its Name and hands it each request.
#ifndef TALVIK_MODES_MODE_PROCESSOR_H_
#define TALVIK_MODES_MODE_PROCESSOR_H_

#include <cstdint>
#include <vector>

#include "model/data_item_dictionary.h"
#include "model/records.h"

namespace talvik {

class ReferenceData;

class IModeProcessor {
 public:
  virtual ~IModeProcessor() = default;

  virtual const char* Name() const = 0;
  virtual const char* Description() const = 0;
  // Takes what the mode needs from the loaded tables; keeps `data` as a
  // non-owning pointer. False when something the mode needs is missing.
  virtual bool Prepare(const ReferenceData& data) = 0;
  // Groups one spell in place. False only when the mode cannot run at all.
  virtual bool Process(SpellRecord& spell) = 0;
  virtual const StringList& OutputSpellFields() const = 0;
  virtual const StringList& OutputEpisodeFields() const = 0;
  // The kind in the data item dictionary and the hash of each name of the
  // output lists above, in their order, when the mode resolved them
  // beforehand; null has the response writer resolve each name per response.
  virtual const std::vector<OutputName>* OutputSpellNames() const { return nullptr; }
  virtual const std::vector<OutputName>* OutputEpisodeNames() const { return nullptr; }
  virtual const StringList& InputSpellFields() const = 0;
  virtual const StringList& InputEpisodeFields() const = 0;
  virtual int32_t MaxEpisodes() const = 0;
  virtual bool HideSpellOutput() const = 0;
};

}  // namespace talvik

#endif  // TALVIK_MODES_MODE_PROCESSOR_H_
