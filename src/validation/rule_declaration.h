// RuleDeclaration: what a mode says about one validation rule, each part by
// name; EpisodeValidator::AddRule turns it into a ValidationRule.
#ifndef TALVIK_VALIDATION_RULE_DECLARATION_H_
#define TALVIK_VALIDATION_RULE_DECLARATION_H_

#include <string_view>

namespace talvik {

// Every member has an initializer, so a declaration names only what it sets.
struct RuleDeclaration {
  std::string_view item{};  // the data item checked
  std::string_view list{};  // validation list; empty: any non-blank value passes
  bool blankAllowed = false;
  std::string_view replacement{};  // replaces an invalid value when not empty
  std::string_view errorField{};   // reported instead of item (single items)
  std::string_view flagItem{};     // set to "F" when a single value is invalid
};

}  // namespace talvik

#endif  // TALVIK_VALIDATION_RULE_DECLARATION_H_
