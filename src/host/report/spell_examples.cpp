/*
 * Keeps the first few examples in order; merging uses the same single add, so its limit and repeat
 * check hold across parts.
 */
#include "host/report/spell_examples.h"

namespace talvik::host {

void SpellExamples::add(std::string_view spell, uint64_t line) {
  if (kept_.size() >= kKept) return;
  if (!kept_.empty() && !spell.empty() && kept_.back().spell == spell) return;
  kept_.push_back({std::string(spell), line});
}

void SpellExamples::add(const SpellExamples& later) {
  for (const SpellExample& example : later.kept_) add(example.spell, example.line);
}

}  // namespace talvik::host
