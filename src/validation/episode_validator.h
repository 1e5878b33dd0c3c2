// EpisodeValidator: an ordered list of rules that check a record's items against
// validation lists, append errors, and may replace an invalid value so that later
// steps see a known code. It never stops anything; the mode decides what follows.
#ifndef TALVIK_VALIDATION_EPISODE_VALIDATOR_H_
#define TALVIK_VALIDATION_EPISODE_VALIDATOR_H_

#include <cstdint>
#include <string>
#include <vector>

#include "model/data_item_dictionary.h"
#include "model/item_name.h"
#include "model/records.h"
#include "refdata/reference_data.h"
#include "validation/rule_declaration.h"

namespace talvik {

struct ValidationRule {
  KeptItemName itemName;
  const CodeSet* list = nullptr;  // null: any non-blank value passes
  bool blankAllowed = false;
  DataItemKind kind = kNotInDictionary;
  std::string replacement;  // replaces an invalid value when not empty
  std::string errorField;   // reported instead of itemName (single items)
  KeptItemName flagItem;    // set to "F" when a single value is invalid
};

class EpisodeValidator {
 public:
  explicit EpisodeValidator(const ReferenceData& data);
  virtual ~EpisodeValidator();
  EpisodeValidator(const EpisodeValidator&) = delete;
  EpisodeValidator& operator=(const EpisodeValidator&) = delete;

  // The section written into every error this validator makes.
  virtual Section errorSection() const;

  // False (nothing added) when the declaration names a list that does not exist.
  bool AddRule(const RuleDeclaration& declaration);

  // True when no rule found anything.
  bool Validate(EpisodeRecord& record) const;

  const std::vector<ValidationRule>& rules() const { return rules_; }

 private:
  const ReferenceData& data_;
  std::vector<ValidationRule> rules_;
};

}  // namespace talvik

#endif  // TALVIK_VALIDATION_EPISODE_VALIDATOR_H_
