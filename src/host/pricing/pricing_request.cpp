#include "host/pricing/pricing_request.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace talvik::host {
namespace {

constexpr std::string_view kExtraSpellItems = "ExtraSpellItems";
constexpr std::string_view kBlanks = " \t\r\n";

// The request with its own "ExtraSpellItems" (the first, which the grouper
// reads) holding the stay item too.
std::string AddedToOwnList(std::string_view request) {
  rapidjson::Document document;
  document.Parse(request.data(), request.size());
  if (document.HasParseError() || !document.IsObject()) return std::string(request);
  const auto list = document.FindMember(rapidjson::Value(
      kExtraSpellItems.data(), static_cast<rapidjson::SizeType>(kExtraSpellItems.size())));
  if (list == document.MemberEnd() || !list->value.IsArray()) return std::string(request);
  for (const rapidjson::Value& item : list->value.GetArray()) {
    if (item.IsString() &&
        std::string_view(item.GetString(), item.GetStringLength()) == kStayItem) {
      return std::string(request);
    }
  }
  list->value.PushBack(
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
