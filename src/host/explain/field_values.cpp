/*
 * Reads each validation list of a table set into memory and writes a list's codes as short text.
 * load fills lists_, which describe then only reads, so load comes first; a name that was not
 * loaded gives empty text. Table order is kept throughout, because describe looks for runs only
 * between neighbouring codes.
 */
#include "host/explain/field_values.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "refdata/table_key.h"
#include "refdata/table_layout.h"
#include "refdata/table_reader.h"

namespace talvik::host {

namespace {

// A code of digits alone, with its value.
bool Number(std::string_view code, uint64_t& value) {
  // At most 18 digits, so neither the value nor the value plus one in Follows can overflow 64
  // bits.
  if (code.empty() || code.size() > 18) return false;
  const auto [end, problem] = std::from_chars(code.data(), code.data() + code.size(), value);
  // Parsing must reach the last character, so "12A" is not a number.
  return problem == std::errc() && end == code.data() + code.size();
}

// Whether `next` follows `code` in a run: the next number, written alike (as
// wide, or neither with a leading zero: 9 then 10, but not 09 then 10).
bool Follows(std::string_view code, std::string_view next) {
  uint64_t value = 0;
  uint64_t nextValue = 0;
  if (!Number(code, value) || !Number(next, nextValue) || nextValue != value + 1) return false;
  // Equal width is enough, so "09" runs on to "10"; "9" runs on to "10" because "9" has no leading
  // zero.
  const bool padded = code.size() > 1 && code.front() == '0';
  return code.size() == next.size() || !padded;
}

}  // namespace

bool FieldValues::load(const std::string& tablesPrefix) {
  // Cleared before opening, so a failed load leaves no lists from an earlier one.
  lists_.clear();
  const TableLayout& layout = kTableLayouts[kValidationListsTable];
  TableReader reader;
  if (!reader.open(tablesPrefix + std::string(layout.fileName), kTableKey,
                   TableReaderOptions{layout.skipsFirstLine, ',', '"'})) {
    return false;
  }
  for (int32_t count; (count = reader.nextRecord()) > 0;) {
    if (!layout.accepts(count)) break;  // where the loader stops too
    const auto fields = reader.fields();
    std::vector<std::string>& codes = lists_[fields[ValidationListsColumn::kList]];
    const std::string& code = fields[ValidationListsColumn::kCode];
    // A repeated code keeps its first place, since a second copy would break a run and raise the
    // count.
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
  return true;
}

std::string FieldValues::describe(std::string_view name) const {
  auto it = lists_.find(name);
  if (it == lists_.end()) return {};
  const std::vector<std::string>& codes = it->second;
  std::vector<std::string> pieces;
  for (size_t i = 0; i < codes.size();) {
    // For 1, 2, 3, 4, 5, 8, 9 the first pass stops at 5 and gives "1 to 5"; the next finds only
    // the pair 8, 9, which stays two pieces.
    size_t last = i;
    while (last + 1 < codes.size() && Follows(codes[last], codes[last + 1])) ++last;
    if (last == i) {
      pieces.push_back(codes[i]);
    } else if (last == i + 1) {
      pieces.push_back(codes[i]);
      pieces.push_back(codes[last]);
    } else {
      pieces.push_back(codes[i] + " to " + codes[last]);
    }
    i = last + 1;
  }
  std::string text;
  // With 13 pieces, 10 are written and the ending follows; its number counts codes, not pieces.
  const size_t shown = pieces.size() > kMaxPieces ? kMaxPieces - 2 : pieces.size();
  for (size_t i = 0; i < shown; ++i) text += (i > 0 ? ", " : "") + pieces[i];
  if (shown < pieces.size()) text += ", ... (" + std::to_string(codes.size()) + " values)";
  return text;
}

}  // namespace talvik::host
