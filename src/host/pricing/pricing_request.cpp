#include "host/pricing/pricing_request.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>

namespace talvik::host {
namespace {

constexpr char kExtraSpellItems[] = "ExtraSpellItems";
// Deeper requests are not written again: the writer recurses once a level.
constexpr size_t kMostRewrittenDepth = 64;
constexpr std::string_view kBlanks = " \t\r\n";

// How deep the containers of a JSON text nest, outside its strings.
size_t NestingDepth(std::string_view text) {
  size_t depth = 0;
  size_t most = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      most = std::max(most, ++depth);
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return most;
}

// The request with its own "ExtraSpellItems" (the first, which the grouper
// reads) holding the stay item too.
std::string AddedToOwnList(std::string_view request) {
  if (NestingDepth(request) > kMostRewrittenDepth) return std::string(request);
  rapidjson::Document document;
  // Without recursion, so that no request can exhaust the stack.
  document.Parse<rapidjson::kParseIterativeFlag>(request.data(), request.size());
  if (document.HasParseError() || !document.IsObject()) return std::string(request);
  // Looked at through a const view, whose iterators compare without ambiguity.
  const rapidjson::Value& root = document;
  const auto found = root.FindMember(kExtraSpellItems);
  if (found == root.MemberEnd() || !found->value.IsArray()) return std::string(request);
  for (const rapidjson::Value& item : found->value.GetArray()) {
    if (item.IsString() &&
        std::string_view(item.GetString(), item.GetStringLength()) == kStayItem) {
      return std::string(request);
    }
  }
  document[kExtraSpellItems].PushBack(
      rapidjson::Value(kStayItem.data(), static_cast<rapidjson::SizeType>(kStayItem.size())),
      document.GetAllocator());
  rapidjson::StringBuffer text;
  rapidjson::Writer<rapidjson::StringBuffer> writer(text);
  document.Accept(writer);
  return std::string(text.GetString(), text.GetSize());
}

}  // namespace

std::string RequestWithPricingItems(std::string_view request) {
  // Nearly every request has no list of its own: the member is put first,
  // without reading the request.
  if (request.find(kExtraSpellItems) != std::string_view::npos) return AddedToOwnList(request);
  const size_t open = request.find_first_not_of(kBlanks);
  if (open == std::string_view::npos || request[open] != '{') return std::string(request);
  const size_t next = request.find_first_not_of(kBlanks, open + 1);
  const bool empty = next != std::string_view::npos && request[next] == '}';
  std::string asked(request.substr(0, open + 1));
  asked += "\"";
  asked += kExtraSpellItems;
  asked += "\":[\"";
  asked += kStayItem;
  asked += "\"]";
  if (!empty) asked += ',';
  asked += request.substr(open + 1);
  return asked;
}

}  // namespace talvik::host
