/*
 * Carries one flag from record to record; next() comes before each end().
 */
#include "host/compare/spell_changes.h"

namespace talvik::host {

void SpellChanges::next(std::string_view previous, std::string_view record) {
  previous_ = previous;
  record_ = record;
  known_ = false;
}

bool SpellChanges::continues() {
  if (!known_) {
    continues_ = !previous_.empty() && form_.continuesSpell(previous_, record_);
    known_ = true;
  }
  return continues_;
}

bool SpellChanges::end(bool differs) {
  const bool counted = changed_ && continues();
  // An alike row keeps the flag: differs, alike, differs in one spell gives true, false, false.
  changed_ = differs || counted;
  return differs && !counted;
}

}  // namespace talvik::host
