// RuleDeclaration: what a mode says about one validation rule, each part by
// name; EpisodeValidator::AddRule turns it into a ValidationRule.
#ifndef TALVIK_VALIDATION_RULE_DECLARATION_H_
#define TALVIK_VALIDATION_RULE_DECLARATION_H_

#include <string>

namespace talvik {

// Every member has an initializer, so a declaration names only what it sets.
struct RuleDeclaration {
  std::string item{};  // the data item checked
  std::string list{};  // validation list; empty: any non-blank value passes
  bool blankAllowed = false;
  std::string replacement{};  // replaces an invalid value when not empty
  std::string errorField{};   // reported instead of item (single items)
  std::string flagItem{};     // set to "F" when a single value is invalid
};

}  // namespace talvik

#endif  // TALVIK_VALIDATION_RULE_DECLARATION_H_
