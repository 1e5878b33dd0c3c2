/*
 * Puts code lists and roles into words and keeps, for the lists of a record, which request code
 * each element stands for. A list with noted sources is read from them alone; without them,
 * diagnoses and procedures map to their own positions and other lists to nothing.
 * setSourcesInOrder() and setSource() write through sourcesOf(), which adds a missing list.
 */
#include "model/grouping_trace.h"

#include "model/item_names.h"

namespace talvik {

std::string_view CodeListName(CodeSource::List list) {
  switch (list) {
    case CodeSource::List::kDiagnosis:
      return items::kDiagnosis.text();
    case CodeSource::List::kProcedure:
      return items::kProcedure.text();
    case CodeSource::List::kNone:
      break;
  }
  return "";
}

std::string_view CodeRoleText(CodeRole role) {
  switch (role) {
    case CodeRole::kGroupedOn:
      return "grouped on";
    case CodeRole::kDeleted:
      return "deleted";
    case CodeRole::kCombined:
      return "combined";
    case CodeRole::kUnbundled:
      return "unbundled";
    case CodeRole::kInvalid:
      return "invalid";
    case CodeRole::kDeletedWithTrigger:
      return "deleted with a trigger";
    case CodeRole::kCounted:
      return "counted by a rule";
    case CodeRole::kRead:
      return "read but not decisive";
    case CodeRole::kNotRead:
      return "not read";
  }
  return "";
}

// Keeps a pointer into `sources`, which must not change while this object is in use. An entry wins
// even when it is empty.
SourcesOfList::SourcesOfList(const std::vector<ListSources>& sources, std::string_view item) {
  for (const ListSources& list : sources) {
    if (list.item == item) {
      noted_ = &list.elements;
      return;
    }
  }
  if (item == items::kDiagnosis.text()) inOrder_ = CodeSource::List::kDiagnosis;
  if (item == items::kProcedure.text()) inOrder_ = CodeSource::List::kProcedure;
}

// Searches anew on each call; to read many elements, build one SourcesOfList.
CodeSource RecordTrace::sourceOf(std::string_view item, size_t index) const {
  return SourcesOfList(sources, item).at(index);
}

// The reference holds until another list is added, which may move the entries.
std::vector<CodeSource>& RecordTrace::sourcesOf(std::string_view item) {
  for (ListSources& list : sources) {
    if (list.item == item) return list.elements;
  }
  return sources.emplace_back(ListSources{std::string(item), {}}).elements;
}

void RecordTrace::setSourcesInOrder(std::string_view item, CodeSource::List list, size_t count) {
  std::vector<CodeSource>& elements = sourcesOf(item);
  elements.clear();
  for (size_t i = 0; i < count; ++i) elements.push_back({list, 0, static_cast<int32_t>(i + 1)});
}

void RecordTrace::setSource(std::string_view item, size_t index, CodeSource source) {
  std::vector<CodeSource>& elements = sourcesOf(item);
  // Index 2 on an empty list makes three elements, the first two without a code.
  if (elements.size() <= index) elements.resize(index + 1);
  elements[index] = source;
}

// Only the names change places, not the elements; an entry without a counterpart just takes the
// other name.
void RecordTrace::swapSources(std::string_view first, std::string_view second) {
  for (ListSources& list : sources) {
    if (list.item == first) {
      list.item = second;
    } else if (list.item == second) {
      list.item = first;
    }
  }
}

}  // namespace talvik
