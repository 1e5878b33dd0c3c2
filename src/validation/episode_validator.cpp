/*
 * Runs its rules over a record in the order they were added, appending an error for each failure
 * and replacing invalid values where a rule says so. AddRule resolves a declaration's item kind
 * and list once, before validation. A replacement goes into the record at once, so later rules on
 * the same item check the new value. A rule whose item is neither single nor list checks nothing.
 */
#include "validation/episode_validator.h"

#include <utility>

namespace talvik {

namespace {

bool InList(const CodeSet& list, const std::string& value) {
  return list.find(value) != list.end();
}

}  // namespace

// Only a reference is kept, so the reference data has to outlive the validator.
EpisodeValidator::EpisodeValidator(const ReferenceData& data) : data_(data) {}

EpisodeValidator::~EpisodeValidator() = default;

Section EpisodeValidator::errorSection() const { return kSectionEpisode; }

bool EpisodeValidator::AddRule(const RuleDeclaration& declaration) {
  ValidationRule rule;
  rule.itemName = KeptItemName(std::string(declaration.item));
  rule.blankAllowed = declaration.blankAllowed;
  rule.kind = KindOf(rule.itemName.text());
  rule.replacement = std::string(declaration.replacement);
  rule.errorField = std::string(declaration.errorField);
  rule.flagItem = KeptItemName(std::string(declaration.flagItem));
  if (!declaration.list.empty()) {
    rule.list = data_.validationList(std::string(declaration.list));
    if (rule.list == nullptr) return false;
  }
  rules_.push_back(std::move(rule));
  return true;
}

bool EpisodeValidator::Validate(EpisodeRecord& record) const {
  const Section section = errorSection();
  bool result = true;
  for (const ValidationRule& rule : rules_) {
    if (rule.kind == kSingleItem) {
      const std::string& field = rule.errorField.empty() ? rule.itemName.text() : rule.errorField;
      std::string* value = record.findItem(rule.itemName.name());
      if (value != nullptr && !value->empty()) {
        if (rule.list == nullptr || InList(*rule.list, *value)) continue;
        result = false;
        // Built before the replacement, so the error is given the rejected value.
        record.errors.emplace_back(field, *value, kMessageInvalid, section);
        if (!rule.replacement.empty()) *value = rule.replacement;
        if (!rule.flagItem.text().empty()) record.insertItem(rule.flagItem.name(), "F");
      } else if (!rule.blankAllowed) {
        result = false;
        // A missing item is created empty, so it exists on the record afterwards.
        if (value == nullptr) record.insertItem(rule.itemName.name(), std::string());
        record.errors.emplace_back(field, std::string(), kMessageBlank, section);
      }
    } else if (rule.kind == kListItem) {
      StringList* elements = record.findArray(rule.itemName.name());
      if (elements == nullptr) {
        if (rule.blankAllowed) continue;
        result = false;
        record.array(rule.itemName.name());
        record.errors.emplace_back(rule.itemName.text(), std::string(), 0, kMessageBlank, section);
        continue;
      }
      if (rule.list == nullptr) continue;
      int32_t position = 0;
      for (std::string& element : *elements) {
        // Counted before the skips below, so blanks keep their place: with blanks allowed, an
        // empty element followed by an unlisted one reports index 1.
        const int32_t index = position++;
        if (rule.blankAllowed && element.empty()) continue;
        // When blanks are not allowed, an empty element is looked up like any code and, if
        // unlisted, reported as invalid rather than blank.
        if (InList(*rule.list, element)) continue;
        result = false;
        record.errors.emplace_back(rule.itemName.text(), element, index, kMessageInvalid, section);
        if (!rule.replacement.empty()) element = rule.replacement;
      }
    }
  }
  return result;
}

}  // namespace talvik
