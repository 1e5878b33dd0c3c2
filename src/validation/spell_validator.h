// SpellValidator: checks that the episodes of a spell hang together (count,
// stable attributes, age, identifiers), then runs ordinary rules on the spell.
#ifndef TALVIK_VALIDATION_SPELL_VALIDATOR_H_
#define TALVIK_VALIDATION_SPELL_VALIDATOR_H_

#include <string>
#include <vector>

#include "validation/episode_validator.h"

namespace talvik {

class SpellValidator : public EpisodeValidator {
 public:
  explicit SpellValidator(const ReferenceData& data);

  Section errorSection() const override;

  void AddConsistencyField(const std::string& name);
  // True when nothing was found.
  bool ValidateSpell(SpellRecord& spell) const;

 private:
  std::vector<KeptItemName> consistencyFields_;
};

}  // namespace talvik

#endif  // TALVIK_VALIDATION_SPELL_VALIDATOR_H_
