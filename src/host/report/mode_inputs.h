// ModeInputs: what each grouping method reads of an episode, from the schema
// document: the items it takes, which of them are lists of codes (the schema
// marks them "uppercase": the grouper reads them in capitals) and which are
// dates (marked "date", or named as one, "CC_Start_Date"), and their
// defaults. The report checks a request's items against them; the test
// generator makes requests of them.
#ifndef TALVIK_HOST_REPORT_MODE_INPUTS_H_
#define TALVIK_HOST_REPORT_MODE_INPUTS_H_

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/text_hash.h"

namespace talvik::host {

// What an item is to a method, as bits.
enum InputKind : uint8_t { kReadItem = 1, kCodeListItem = 2, kDateItem = 4 };

struct EpisodeInputs {
  std::set<std::string, std::less<>> items;
  std::set<std::string, std::less<>> lists;  // the items that hold a list
  std::set<std::string, std::less<>> codeLists;
  std::set<std::string, std::less<>> dates;
  std::set<std::string, std::less<>> required;
  // The value the schema gives an item by default, for those it gives one.
  std::map<std::string, std::string, std::less<>> defaults;

  // The InputKind bits of `name` (0: the method does not read it), in one
  // lookup, for the look at every request.
  uint8_t kindOf(std::string_view name) const {
    auto it = kinds.find(name);
    return it == kinds.end() ? 0 : it->second;
  }

  // The program's own text hash: names are short, and it reads them a word
  // at a time.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return HashText(name); }
  };
  std::unordered_map<std::string, uint8_t, NameHash, std::equal_to<>> kinds;
};

class ModeInputs {
 public:
  // From a schema document as the plug-in writes it; false when it is not one.
  bool parse(std::string_view schema);

  // The method's inputs; null for a method the schema does not have.
  const EpisodeInputs* find(std::string_view mode) const;
  const std::map<std::string, EpisodeInputs, std::less<>>& modes() const { return modes_; }

 private:
  std::map<std::string, EpisodeInputs, std::less<>> modes_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_MODE_INPUTS_H_
