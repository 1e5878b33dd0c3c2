#include "host/report/request_generator.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "host/report/reported_spell.h"

namespace talvik::host {

namespace {

// Tries of each way to place a row's value, with other codes each time.
constexpr size_t kAttempts = 3;
// Requests that already give a value, tried as bases for a row keyed by it.
constexpr size_t kBasesTried = 40;
// The positions of an item worked out from inputs that a rule is made to
// fail in, at most.
constexpr int kDerivedPositions = 20;
// Values tried for an item that must not be in a list.
constexpr std::array<const char*, 16> kOtherValues = {
    "0", "1", "2", "5", "9", "10", "17", "18", "19", "25", "40", "60", "65", "70", "80", "99"};

std::vector<std::string> PartsOf(const std::string& value) {
  std::vector<std::string> parts;
  for (size_t begin = 0; begin <= value.size();) {
    size_t end = value.find('+', begin);
    if (end == std::string::npos) end = value.size();
    parts.push_back(value.substr(begin, end - begin));
    begin = end + 1;
  }
  return parts;
}

// The codes of a list, in file order, with their values.
std::vector<std::pair<std::string, int32_t>> CodesOf(const ValueList& list) {
  std::vector<std::pair<std::string, int32_t>> codes;
  for (const auto& entry : list) codes.emplace_back(std::string(entry.first.view()), entry.second);
  return codes;
}

bool IsListRule(const RuleDef& rule) { return rule.kind == kListItem; }

// The spell and its episode grouped without an error.
bool GroupedWithoutError(std::string_view response) {
  return response.starts_with("{\"Success\":true") &&
         response.find("\"Success\":false") == std::string_view::npos;
}

// A value for an item that must not be in `list`.
std::string OtherValue(const ValueList& list) {
  for (const char* value : kOtherValues) {
    if (list.find(value) == list.end()) return value;
  }
  return {};
}

bool SumRule(const RuleDef& rule) {
  return rule.type == RuleType::kSumListValues || rule.type == RuleType::kSumDistinctValues;
}

}  // namespace

RequestGenerator::RequestGenerator(IProcessor& processor, const ModeInputs& inputs)
    : inputs_(inputs), buffer_(processor, true) {
  for (const auto& [mode, own] : inputs_.modes()) {
    slots_.push_back({SlotKind::kNone, mode, ""});
    slots_.push_back({SlotKind::kLettered, mode, ""});
    for (const std::string& item : own.lists) {
      slots_.push_back({SlotKind::kListFirst, mode, item});
      slots_.push_back({SlotKind::kListParts, mode, item});
    }
    for (const std::string& item : own.items) {
      if (item != "Id" && !own.lists.contains(item))
        slots_.push_back({SlotKind::kSingle, mode, item});
    }
  }
}

bool RequestGenerator::place(RequestDraft& draft, const Slot& slot, const std::string& value,
                             Placement& placement) const {
  placement = Placement();
  switch (slot.kind) {
    case SlotKind::kNone:
      return true;
    case SlotKind::kSingle:
      draft.items[slot.item] = value;
      return true;
    case SlotKind::kListFirst:
      draft.lists[slot.item] = {value};
      placement = {slot.item, 0, 1};
      return true;
    case SlotKind::kListParts: {
      const std::vector<std::string> parts = PartsOf(value);
      if (parts.size() < 2) return false;
      draft.lists[slot.item] = parts;
      placement = {slot.item, 0, parts.size()};
      return true;
    }
    case SlotKind::kLettered: {
      // "I 01+T 02": each part a letter, a blank and a code, for the list
      // whose name begins with the letter.
      const EpisodeInputs* own = inputs_.find(slot.mode);
      const std::vector<std::string> parts = PartsOf(value);
      if (own == nullptr || parts.size() < 2) return false;
      for (const std::string& part : parts) {
        if (part.size() < 3 || !std::isalpha(static_cast<unsigned char>(part[0])) ||
            part[1] != ' ') {
          return false;
        }
        const std::string* list = nullptr;
        for (const std::string& name : own->lists) {
          if (name[0] != part[0]) continue;
          if (list != nullptr) return false;
          list = &name;
        }
        if (list == nullptr) return false;
        draft.lists[*list].push_back(part.substr(2));
      }
      return true;
    }
  }
  return false;
}

void RequestGenerator::putInList(RequestDraft& draft, const std::string& list, size_t at,
                                 const std::vector<std::string>& codes,
                                 const ValueList* from) const {
  std::vector<std::string>& values = draft.lists[list];
  // Positions before are filled (a primary diagnosis, say) with a code of the
  // same list that is none of these and of another category (the grouper
  // passes over a restatement of the primary), else the first of them.
  std::string filler = codes.front();
  auto sameCategory = [&codes](std::string_view code) {
    return std::any_of(codes.begin(), codes.end(), [code](const std::string& chosen) {
      return chosen.compare(0, 3, code.substr(0, 3)) == 0;
    });
  };
  // A value a request grouped without an error had there comes first.
  const auto known = fillers_.find(draft.mode);
  const auto value = known == fillers_.end() ? std::map<std::string, std::string>::const_iterator()
                                             : known->second.find(list);
  if (known != fillers_.end() && value != known->second.end() && !sameCategory(value->second)) {
    filler = value->second;
  } else if (from != nullptr) {
    for (const auto& entry : *from) {
      const std::string_view code = entry.first.view();
      if (!sameCategory(code)) {
        filler = code;
        break;
      }
    }
  }
  while (values.size() < at) values.push_back(filler);
  values.insert(values.begin() + static_cast<std::ptrdiff_t>(at), codes.begin(), codes.end());
}

FiredRows RequestGenerator::fire(const RequestDraft& draft, std::string& response) {
  const std::string request = draft.text("TG");
  response.assign(buffer_.process(request.c_str()));
  FiredRows fired;
  fired.countResponse(response);
  return fired;
}

std::optional<std::string> RequestGenerator::inputFor(const std::string& mode,
                                                      const std::string& derived, int position) {
  const auto key = std::make_tuple(mode, derived, position);
  if (auto it = derived_.find(key); it != derived_.end()) return it->second;
  // The derived value at the position, for the defaults with one input changed.
  auto valueWith = [&](const std::string& item, const std::string& value) -> std::string {
    RequestDraft draft = RequestDraft::Defaults(mode, inputs_);
    if (!item.empty()) draft.items[item] = value;
    draft.extraItems = {derived};
    std::string response;
    fire(draft, response);
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(response.c_str());
    const rapidjson::Value* episodes =
        document.IsObject() ? ArrayMember(document, "Episodes") : nullptr;
    if (episodes == nullptr || episodes->Empty() || !(*episodes)[0].IsObject()) return "\n";
    const rapidjson::Value& episode = (*episodes)[0];
    auto found = episode.FindMember(derived.c_str());
    if (found == episode.MemberEnd()) return "\n";
    const rapidjson::Value* element = &found->value;
    if (position >= 0) {
      if (!element->IsArray() || static_cast<size_t>(position) >= element->Size()) return "\n";
      element = &(*element)[static_cast<rapidjson::SizeType>(position)];
    }
    return element->IsString() ? element->GetString() : "\n";
  };
  const std::string unchanged = valueWith("", "");
  std::optional<std::string> found;
  const EpisodeInputs* own = inputs_.find(mode);
  for (const std::string& item : own ? own->items : std::set<std::string, std::less<>>()) {
    if (item == "Id" || own->lists.contains(item) || found) continue;
    // A probe the defaults do not give, copied into the position.
    for (const char* probe : {"7", "3", "11"}) {
      if (probe == unchanged) continue;
      if (valueWith(item, probe) == probe) found = item;
      break;
    }
  }
  derived_.emplace(key, found);
  return found;
}

// What a rule's item is to the request: an input, the input list it is
// worked out from by name ("DiagnosisCC", the diagnoses that count), or
// an item worked out from inputs one by one.
RequestGenerator::Target RequestGenerator::targetOf(const std::string& mode,
                                                    const std::string& item) const {
  const EpisodeInputs* own = inputs_.find(mode);
  if (own == nullptr) return {TargetKind::kNone, ""};
  if (own->lists.contains(item)) return {TargetKind::kList, item};
  if (own->items.contains(item)) return {TargetKind::kSingle, item};
  for (const std::string& list : own->lists) {
    if (item.starts_with(list)) return {TargetKind::kList, list};
  }
  return {TargetKind::kDerived, item};
}

bool RequestGenerator::apply(RequestDraft& draft, const RuleDef& rule, const Placement& placement,
                             const std::string& trigger, size_t attempt) {
  if (rule.type == RuleType::kTrue) return true;
  if (rule.list == nullptr || rule.type == RuleType::kDgvpInList ||
      rule.type == RuleType::kNestedDgvpInList) {
    return false;
  }
  const std::vector<std::pair<std::string, int32_t>> codes = CodesOf(*rule.list);
  if (codes.empty()) return false;
  const Target target = targetOf(draft.mode, rule.dataItem);
  if (target.kind == TargetKind::kNone) return false;
  const bool list = IsListRule(rule);
  // The first position the rule reads after the trigger, in a list.
  const size_t from = rule.from < 1 ? 0 : static_cast<size_t>(rule.from) - 1;
  const size_t first =
      placement.list == target.item ? std::max(from, placement.index + placement.count) : from;

  std::vector<std::string> chosen;
  if (SumRule(rule)) {
    // Not a code of the trigger's category in the trigger's own list: the
    // grouper passes over a restatement of the primary diagnosis.
    std::vector<std::pair<std::string, int32_t>> valued;
    for (const auto& code : codes) {
      if (code.second > 0 && (placement.list != target.item || trigger.size() < 3 ||
                              code.first.compare(0, 3, trigger, 0, 3) != 0)) {
        valued.push_back(code);
      }
    }
    if (valued.empty()) return false;
    std::stable_sort(valued.begin(), valued.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    // The smallest values first, so that the sum passes the threshold by the
    // least: a row for a lower score is not taken for one for a higher.
    int64_t sum = 0;
    for (size_t i = 0; i < valued.size() && sum < rule.threshold; ++i) {
      chosen.push_back(valued[(i + attempt) % valued.size()].first);
      sum += valued[(i + attempt) % valued.size()].second;
    }
    if (sum < rule.threshold) return false;
  } else {
    chosen.push_back(codes[attempt % codes.size()].first);
  }

  switch (rule.type) {
    case RuleType::kNextDataItemInList:
    case RuleType::kRelDataItemInList:
      if (placement.list != target.item) return false;
      putInList(draft, target.item, placement.index + placement.count, {chosen.front()}, nullptr);
      return true;
    case RuleType::kNestedDataItemInList:
      return false;
    default:
      break;
  }
  switch (target.kind) {
    case TargetKind::kSingle:
      draft.items[target.item] = chosen.front();
      fixed_.insert({target.item, -1});
      return true;
    case TargetKind::kList: {
      // After what the list holds when the rule reads that far, so that the
      // codes already there (the dominant procedure, say) keep their places.
      const size_t held = draft.lists[target.item].size();
      const size_t last = rule.to < 1 ? 0 : static_cast<size_t>(rule.to);
      putInList(draft, target.item, held > first && held + chosen.size() <= last ? held : first,
                chosen, rule.list);
      return true;
    }
    default:
      break;
  }
  // An item the grouper works out from inputs: each position from an input,
  // and for a sum the other positions it reads out of its list, so that the
  // sum is the one chosen.
  for (size_t i = 0; i < chosen.size(); ++i) {
    const int position = list ? static_cast<int>(first + i) : -1;
    const std::optional<std::string> source = inputFor(draft.mode, rule.dataItem, position);
    if (!source) return false;
    draft.items[*source] = chosen[i];
    fixed_.insert({rule.dataItem, position});
  }
  if (SumRule(rule)) {
    const int to = std::min(static_cast<int>(rule.to), kDerivedPositions);
    for (int position = static_cast<int>(first + chosen.size()); position < to; ++position) {
      const std::optional<std::string> source = inputFor(draft.mode, rule.dataItem, position);
      if (source && !fixed_.contains({rule.dataItem, position})) {
        draft.items[*source] = OtherValue(*rule.list);
      }
    }
  }
  return true;
}

void RequestGenerator::breakRule(RequestDraft& draft, const RuleDef& rule,
                                 const Placement& placement,
                                 const std::vector<const RuleDef*>& keep) {
  if (rule.list == nullptr) return;
  const Target target = targetOf(draft.mode, rule.dataItem);
  // A single item the row needs stays; lists and worked-out items keep the
  // positions it needs.
  for (const RuleDef* needed : keep) {
    if (target.kind == TargetKind::kSingle &&
        targetOf(draft.mode, needed->dataItem).item == target.item) {
      return;
    }
  }
  switch (target.kind) {
    case TargetKind::kSingle:
      draft.items[target.item] = OtherValue(*rule.list);
      return;
    case TargetKind::kDerived: {
      // Each position the rule reads, from the input that gives it.
      const int from = std::max(1, static_cast<int>(rule.from));
      const int to = IsListRule(rule) ? std::min(static_cast<int>(rule.to), kDerivedPositions) : 0;
      for (int position = from - 1; position < to || (!IsListRule(rule) && position == from - 1);
           ++position) {
        const int at = IsListRule(rule) ? position : -1;
        if (fixed_.contains({rule.dataItem, at})) continue;
        const std::optional<std::string> source = inputFor(draft.mode, rule.dataItem, at);
        if (source) draft.items[*source] = OtherValue(*rule.list);
      }
      return;
    }
    case TargetKind::kList: {
      // A list keeps its trigger; its other elements in the rule's list go.
      auto it = draft.lists.find(target.item);
      if (it == draft.lists.end()) return;
      std::vector<std::string> kept;
      for (size_t i = 0; i < it->second.size(); ++i) {
        const bool trigger = placement.list == target.item && i >= placement.index &&
                             i < placement.index + placement.count;
        if (trigger || rule.list->find(it->second[i]) == rule.list->end()) {
          kept.push_back(it->second[i]);
        }
      }
      it->second = kept;
      return;
    }
    case TargetKind::kNone:
      return;
  }
}

void RequestGenerator::fillRequiredLists(RequestDraft& draft) const {
  const EpisodeInputs* own = inputs_.find(draft.mode);
  auto known = fillers_.find(draft.mode);
  if (own == nullptr || known == fillers_.end()) return;
  for (const auto& [list, value] : known->second) {
    std::vector<std::string>& values = draft.lists[list];
    if (values.empty() && own->required.contains(list)) values.push_back(value);
  }
}

void RequestGenerator::learnFillers(const RequestDraft& draft, std::string_view response) {
  // A request grouped without an error gives each list it has a first value
  // the grouper takes.
  if (!GroupedWithoutError(response)) return;
  for (const auto& [list, values] : draft.lists) {
    if (!values.empty()) fillers_[draft.mode].emplace(list, values.front());
  }
}

bool RequestGenerator::tryRow(const TableRow& row, const Slot& slot, RequestDraft draft,
                              const std::map<std::string, const TableRow*>& byName,
                              bool requireSuccess, std::string& request, std::string& response,
                              FiredRows& fired) {
  Placement placement;
  if (!place(draft, slot, row.value, placement)) return false;
  const std::vector<const RuleDef*> conditions = ConditionsOf(row);
  for (size_t attempt = 0; attempt < kAttempts; ++attempt) {
    RequestDraft tried = draft;
    fixed_.clear();
    bool applied = true;
    for (const RuleDef* rule : conditions) {
      applied = applied && apply(tried, *rule, placement, row.value, attempt);
    }
    if (!applied) return false;
    fillRequiredLists(tried);
    for (int repair = 0; repair < 3; ++repair) {
      fired = fire(tried, response);
      if (fired.rows().contains(row.name) && (!requireSuccess || GroupedWithoutError(response))) {
        request = tried.text("TG");
        learnFillers(tried, response);
        grouped_.emplace_back(tried, response);
        return true;
      }
      // An earlier row of the value fired instead: one of its rules that
      // this row does not need is made to fail.
      const TableRow* earlier = nullptr;
      for (const auto& [name, count] : fired.rows()) {
        auto it = byName.find(name);
        if (it == byName.end()) continue;
        const TableRow& other = *it->second;
        if (other.combination == row.combination && other.hierarchy == row.hierarchy &&
            other.item == row.item && other.value == row.value && other.number < row.number) {
          earlier = &other;
          break;
        }
      }
      if (earlier == nullptr) break;
      for (const RuleDef* rule : ConditionsOf(*earlier)) {
        if (std::find(conditions.begin(), conditions.end(), rule) != conditions.end()) continue;
        breakRule(tried, *rule, placement, conditions);
      }
    }
  }
  return false;
}

TestPack RequestGenerator::generate(const std::vector<TableRow>& rows,
                                    const UnreachableRows& unreachable) {
  TestPack pack;
  std::map<std::string, const TableRow*> byName;
  for (const TableRow& row : rows) byName.emplace(row.name, &row);
  // A second pass finds bases the first made after the row's turn (the
  // requests of a hierarchy listed later).
  for (int pass = 0; pass < 2; ++pass) {
    generatePass(rows, unreachable, byName, pack);
  }
  for (const TableRow& row : rows) {
    if (!pack.fired.rows().contains(row.name) && !unreachable.contains(row.name)) {
      pack.notReached.push_back(row.name);
    }
  }
  return pack;
}

void RequestGenerator::generatePass(const std::vector<TableRow>& rows,
                                    const UnreachableRows& unreachable,
                                    const std::map<std::string, const TableRow*>& byName,
                                    TestPack& pack) {
  for (const TableRow& row : rows) {
    if (pack.fired.rows().contains(row.name) || unreachable.contains(row.name)) continue;
    const auto part = std::make_pair(row.hierarchy, row.item);
    std::vector<size_t> order = learned_[part];
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
    }
    std::string request, response;
    FiredRows fired;
    bool done = false;
    // A request that groups without an error first (a test pack of results,
    // not of error groups); else one that fires the row all the same (a row
    // that gives an error group fires only so).
    for (const bool requireSuccess : {true, false}) {
      if (done) break;
      for (size_t s : order) {
        const Slot& slot = slots_[s];
        if (slot.kind == SlotKind::kNone) {
          // The defaults, then requests made before that already give the value.
          done = tryRow(row, slot, RequestDraft::Defaults(slot.mode, inputs_), byName,
                        requireSuccess, request, response, fired);
          for (size_t b = grouped_.size(), tried = 0; !done && b-- > 0 && tried < kBasesTried;) {
            if (grouped_[b].first.mode != slot.mode ||
                grouped_[b].second.find(row.value) == std::string::npos) {
              continue;
            }
            ++tried;
            const RequestDraft base = grouped_[b].first;
            done = tryRow(row, slot, base, byName, requireSuccess, request, response, fired);
          }
        } else {
          done = tryRow(row, slot, RequestDraft::Defaults(slot.mode, inputs_), byName,
                        requireSuccess, request, response, fired);
        }
        if (done) {
          std::vector<size_t>& known = learned_[part];
          if (std::find(known.begin(), known.end(), s) == known.end()) known.push_back(s);
          break;
        }
      }
      // Else on requests made before that reached the row's hierarchy (a
      // trauma procedure is read only for a trauma diagnosis).
      const std::string reached =
          "\"Row\":\"" + (row.combination ? std::string("Combination") : row.hierarchy) + " ";
      for (size_t s : order) {
        if (done || slots_[s].kind == SlotKind::kNone) continue;
        for (size_t b = grouped_.size(), tried = 0; !done && b-- > 0 && tried < kBasesTried;) {
          if (grouped_[b].first.mode != slots_[s].mode ||
              grouped_[b].second.find(reached) == std::string::npos) {
            continue;
          }
          ++tried;
          const RequestDraft base = grouped_[b].first;
          done = tryRow(row, slots_[s], base, byName, requireSuccess, request, response, fired);
        }
      }
    }
    if (!done) continue;
    // The request under its own Id, and every row it fires.
    const std::string id = "TG-" + std::to_string(pack.requests.size() + 1);
    const std::string marker = "\"Id\":\"TG\"";
    const size_t at = request.find(marker);
    if (at != std::string::npos) request.replace(at, marker.size(), "\"Id\":\"" + id + "\"");
    pack.requests.push_back(request);
    pack.fired.decode(fired.encode());
  }
}

}  // namespace talvik::host
