/*
 * Finds where two JSON responses differ, as member paths such as "Episodes[1].HRG", and which HRG
 * codes changed with them. Equal texts end the work at once, and a text that does not parse to an
 * object makes the pair differ as a whole. Otherwise CompareObjects, CompareValues and
 * CompareEpisodes call one another down the two trees and append to one shared list of paths; the
 * transitions are collected afterwards, and only for responses that differ.
 */
#include "host/compare/response_comparison.h"

#include <rapidjson/document.h>

#include <algorithm>

namespace talvik::host {

namespace {

constexpr std::string_view kEpisodes = "Episodes";

using Value = rapidjson::Value;

std::string_view Name(const Value& name) { return {name.GetString(), name.GetStringLength()}; }

// Searches in member order, so the first of two members with the same name is the one found. The
// pointer is into the object and lives no longer than its document.
const Value* Member(const Value& object, std::string_view name) {
  for (const auto& member : object.GetObject()) {
    if (Name(member.name) == name) return &member.value;
  }
  return nullptr;
}

// No object, no HRG member, one that is not a string and an empty one all come to kNoHrg, so going
// from one of these to another is no transition.
std::string HrgOf(const Value* object) {
  if (!object || !object->IsObject()) return std::string(kNoHrg);
  const Value* hrg = Member(*object, "HRG");
  if (!hrg || !hrg->IsString() || hrg->GetStringLength() == 0) return std::string(kNoHrg);
  return std::string(hrg->GetString(), hrg->GetStringLength());
}

// A member of the top object has an empty prefix and gets no leading dot.
std::string Join(const std::string& prefix, std::string_view name) {
  return prefix.empty() ? std::string(name) : prefix + "." + std::string(name);
}

void CompareObjects(const Value& first, const Value& second, const std::string& prefix,
                    std::vector<std::string>& fields);

// Episodes are matched by position, not by Id, so one inserted at the front shifts the pairs after
// it. With two episodes against three, the third is reported once, as "Episodes[2]", without its
// members.
void CompareEpisodes(const Value& first, const Value& second, const std::string& path,
                     std::vector<std::string>& fields) {
  const size_t count = std::max(first.Size(), second.Size());
  for (size_t i = 0; i < count; ++i) {
    const std::string at = path + "[" + std::to_string(i) + "]";
    const auto index = static_cast<rapidjson::SizeType>(i);
    if (i >= first.Size() || i >= second.Size()) {
      fields.push_back(at);
    } else if (first[index].IsObject() && second[index].IsObject()) {
      CompareObjects(first[index], second[index], at, fields);
    } else if (first[index] != second[index]) {
      fields.push_back(at);
    }
  }
}

// The path of a member is built only when it differs or is descended into:
// most members of two responses that differ are the same.
void CompareValues(const Value& first, const Value& second, const std::string& prefix,
                   std::string_view name, std::vector<std::string>& fields) {
  // Only the Episodes array is opened up; another array that differs is reported by its own path
  // alone.
  if (name == kEpisodes && first.IsArray() && second.IsArray()) {
    CompareEpisodes(first, second, Join(prefix, name), fields);
  } else if (first.IsObject() && second.IsObject()) {
    CompareObjects(first, second, Join(prefix, name), fields);
  } else if (first != second) {
    fields.push_back(Join(prefix, name));
  }
}

// The first pass covers the members of the first object and the second adds those that only the
// second object has, so the order of members makes no difference and none is reported from both
// sides.
void CompareObjects(const Value& first, const Value& second, const std::string& prefix,
                    std::vector<std::string>& fields) {
  for (const auto& member : first.GetObject()) {
    const std::string_view name = Name(member.name);
    const Value* other = Member(second, name);
    if (!other) {
      fields.push_back(Join(prefix, name));
    } else {
      CompareValues(member.value, *other, prefix, name, fields);
    }
  }
  for (const auto& member : second.GetObject()) {
    if (!Member(first, Name(member.name))) fields.push_back(Join(prefix, Name(member.name)));
  }
}

// Both values must be objects. An HRG on the spell of either side decides alone, even when the
// other side has none; the episodes are looked at only when neither spell has one.
void CollectTransitions(const Value& first, const Value& second,
                        std::vector<HRGTransition>& transitions) {
  const std::string spellFrom = HrgOf(&first);
  const std::string spellTo = HrgOf(&second);
  if (spellFrom != kNoHrg || spellTo != kNoHrg) {
    if (spellFrom != spellTo) transitions.push_back({spellFrom, spellTo});
    return;
  }
  const Value* firstEpisodes = Member(first, kEpisodes);
  const Value* secondEpisodes = Member(second, kEpisodes);
  const rapidjson::SizeType firstCount =
      firstEpisodes && firstEpisodes->IsArray() ? firstEpisodes->Size() : 0;
  const rapidjson::SizeType secondCount =
      secondEpisodes && secondEpisodes->IsArray() ? secondEpisodes->Size() : 0;
  for (rapidjson::SizeType i = 0; i < std::max(firstCount, secondCount); ++i) {
    // Past the end of the shorter list the HRG is kNoHrg, so an added episode with an HRG shows as
    // a transition from none.
    const std::string from = HrgOf(i < firstCount ? &(*firstEpisodes)[i] : nullptr);
    const std::string to = HrgOf(i < secondCount ? &(*secondEpisodes)[i] : nullptr);
    if (from != to) transitions.push_back({from, to});
  }
}

}  // namespace

// ParseInsitu rewrites its buffer and leaves the document's strings pointing into it. It therefore
// works on decoded, which must live as long as the document, while text stays as it was given for
// the equality test.
ParsedResponse::ParsedResponse(std::string_view response, rapidjson::MemoryPoolAllocator<>* pool)
    : text(response), decoded(response), document(pool) {
  document.ParseInsitu(decoded.data());
}

ResponseDifference CompareResponses(std::string_view first, std::string_view second) {
  // Testing here spares equal responses both parses.
  if (first == second) return {};
  return CompareResponses(ParsedResponse(first), ParsedResponse(second));
}

ResponseDifference CompareResponses(const ParsedResponse& first, const ParsedResponse& second) {
  ResponseDifference difference;
  if (first.text == second.text) return difference;
  const rapidjson::Document& a = first.document;
  const rapidjson::Document& b = second.document;
  if (a.HasParseError() || b.HasParseError() || !a.IsObject() || !b.IsObject()) {
    // A single empty path stands for the whole response; an expected response left empty ends up
    // here, since empty text does not parse.
    difference.fields.push_back("");
    return difference;
  }
  CompareObjects(a, b, "", difference.fields);
  if (difference.differs()) CollectTransitions(a, b, difference.transitions);
  return difference;
}

}  // namespace talvik::host
