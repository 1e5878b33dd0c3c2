#include "host/pricing/pricing_request.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstring>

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

// Appends `request` with the member asking for the stay put first, where the
// grouper, which reads the first member of a name, finds it.
void AppendAsked(std::string_view request, size_t open, std::string& out) {
  const size_t next = request.find_first_not_of(kBlanks, open + 1);
  const bool empty = next != std::string_view::npos && request[next] == '}';
  out.append(request.substr(0, open + 1));
  out += "\"";
  out += kExtraSpellItems;
  out += "\":[\"";
  out += kStayItem;
  out += "\"]";
  if (!empty) out += ',';
  out.append(request.substr(open + 1));
}

// Appends the request with its own "ExtraSpellItems" (the first, which the
// grouper reads) holding the stay item too, or, when it has no such member
// (the name is only a value's, or the text escapes it), with one of its own.
bool AppendAddedToOwnList(std::string_view request, size_t open, std::string& out) {
  if (NestingDepth(request) > kMostRewrittenDepth) {
    out.append(request);
    return false;
  }
  rapidjson::Document document;
  // Without recursion, so that no request can exhaust the stack.
  document.Parse<rapidjson::kParseIterativeFlag>(request.data(), request.size());
  if (document.HasParseError() || !document.IsObject()) {
    out.append(request);
    return false;
  }
  // Looked at through a const view, whose iterators compare without ambiguity.
  const rapidjson::Value& root = document;
  const auto found = root.FindMember(kExtraSpellItems);
  if (found == root.MemberEnd()) {
    AppendAsked(request, open, out);
    return true;
  }
  if (!found->value.IsArray()) {
    out.append(request);
    return false;
  }
  for (const rapidjson::Value& item : found->value.GetArray()) {
    if (item.IsString() &&
        std::string_view(item.GetString(), item.GetStringLength()) == kStayItem) {
      out.append(request);
      return false;
    }
  }
  document[kExtraSpellItems].PushBack(
      rapidjson::Value(kStayItem.data(), static_cast<rapidjson::SizeType>(kStayItem.size())),
      document.GetAllocator());
  rapidjson::StringBuffer text;
  rapidjson::Writer<rapidjson::StringBuffer> writer(text);
  document.Accept(writer);
  out.append(text.GetString(), text.GetSize());
  return true;
}

}  // namespace

bool AppendRequestWithPricingItems(std::string_view request, std::string& out) {
  const size_t open = request.find_first_not_of(kBlanks);
  if (open == std::string_view::npos || request[open] != '{') {
    out.append(request);
    return false;
  }
  // Nearly every request has no list of its own and escapes nothing: the
  // member is put first, without reading the request. One that escapes a
  // character may name its list so too ("Extra\u0053pellItems"), and is read.
  if (request.find(kExtraSpellItems) != std::string_view::npos ||
      request.find('\\') != std::string_view::npos) {
    return AppendAddedToOwnList(request, open, out);
  }
  AppendAsked(request, open, out);
  return true;
}

std::string RequestWithPricingItems(std::string_view request) {
  std::string asked;
  AppendRequestWithPricingItems(request, asked);
  return asked;
}

size_t RemoveStayItem(char* response, size_t length) {
  // No string holds a quotation mark after a comma unescaped, so these are
  // members' names. The first "Episodes" is the spell's own (no item's name
  // begins so, and the errors before it name their own members), and the
  // spell's items all come before it.
  constexpr std::string_view kEpisodes = ",\"Episodes\":";
  const std::string_view text(response, length);
  const std::string_view spell = text.substr(0, text.find(kEpisodes));
  std::string member = ",\"";
  member += kStayItem;
  member += "\":\"";
  const size_t at = spell.find(member);
  if (at == std::string_view::npos) return length;
  size_t end = at + member.size();
  while (end < length && response[end] != '"') end += response[end] == '\\' ? 2 : 1;
  if (end >= length) return length;
  ++end;  // past the closing quote
  std::memmove(response + at, response + end, length - end);
  length -= end - at;
  response[length] = '\0';
  return length;
}

}  // namespace talvik::host
