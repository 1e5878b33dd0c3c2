// ModeInputs: what each grouping method reads of an episode, from the schema
// document: the items it takes, which of them are lists of codes (the schema
// marks them "uppercase": the grouper reads them in capitals) and which are
// dates (marked "date", or named as one, "CC_Start_Date"), and their
// defaults. The report checks a request's items against them; the test
// generator makes requests of them.
#ifndef TALVIK_HOST_REPORT_MODE_INPUTS_H_
#define TALVIK_HOST_REPORT_MODE_INPUTS_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace talvik::host {

// What an item is to a method, as bits.
enum InputKind : uint8_t { kReadItem = 1, kCodeListItem = 2, kDateItem = 4 };

// The InputKind bits of a method's items by name, for the look at every
// request's names: open addressing in a table at most half full, so that a
// name is found in a probe or two, by the program's own text hash.
class ItemKinds {
 public:
  // Sets the bits of `name`, which is not empty.
  void set(const std::string& name, uint8_t kind);
  // 0 for a name the method does not read.
  uint8_t of(std::string_view name) const;

 private:
  struct Slot {
    std::string name;  // empty: free
    uint8_t kind = 0;
  };
  size_t slotOf(std::string_view name) const;

  std::vector<Slot> slots_;  // a power of two in size, or none
  size_t used_ = 0;
};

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
  uint8_t kindOf(std::string_view name) const { return kinds.of(name); }

  ItemKinds kinds;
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
