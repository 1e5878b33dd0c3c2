// SpellIndex: the report's list of every spell behind every count, as CSV
// rows the workers write and the command streams to a file in input order,
// never held: Figure ("hrg", "error", "finding", "stay", "money",
// "unpriced"), Method,
// Key and Detail, which name the count as the report's CSV tables name it,
// then the spell's Id and the input line it begins on.
#ifndef TALVIK_HOST_REPORT_SPELL_INDEX_H_
#define TALVIK_HOST_REPORT_SPELL_INDEX_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace talvik::host {

inline constexpr std::string_view kSpellIndexHeader = "Figure,Method,Key,Detail,SpellId,Line\n";

class SpellIndex {
 public:
  // `out` null: nothing is written (no CSV was asked for).
  explicit SpellIndex(std::string* out) : out_(out) {}

  void add(std::string_view figure, std::string_view mode, std::string_view key,
           std::string_view detail, std::string_view spell, uint64_t line);

 private:
  std::string* out_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_SPELL_INDEX_H_
