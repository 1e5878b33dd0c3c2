// SpellExamples: the first few spells behind a count, in input order, each
// with the input line it begins on, so that every figure of a report names
// records a user can look up (the report's spell index names them all).
#ifndef TALVIK_HOST_REPORT_SPELL_EXAMPLES_H_
#define TALVIK_HOST_REPORT_SPELL_EXAMPLES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvik::host {

struct SpellExample {
  std::string spell;  // its Id; empty when the record gave none
  uint64_t line = 0;

  bool operator==(const SpellExample&) const = default;
};

class SpellExamples {
 public:
  // How many a figure keeps: enough for a page, bounded for memory.
  static constexpr size_t kKept = 5;

  // Keeps the example while fewer than kKept are kept; a spell that is the
  // last one kept is not kept again (its episodes count once).
  void add(std::string_view spell, uint64_t line);
  // Those of a later part of the input, after these.
  void add(const SpellExamples& later);

  const std::vector<SpellExample>& kept() const { return kept_; }
  bool operator==(const SpellExamples&) const = default;

 private:
  std::vector<SpellExample> kept_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_SPELL_EXAMPLES_H_
