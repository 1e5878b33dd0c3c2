#include "host/pricing/price_writer.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace talvik::host {
namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void Text(JsonWriter& writer, std::string_view text) {
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

void Member(JsonWriter& writer, std::string_view name, std::string_view value) {
  Text(writer, name);
  Text(writer, value);
}

}  // namespace

std::string PriceJson(const PriceResult& price, const TariffManifest& manifest) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.StartObject();
  if (!price.setting.empty()) Member(writer, "Setting", price.setting);
  if (!price.date.empty()) Member(writer, "Date", price.date);
  if (!price.provider.empty()) Member(writer, "Provider", price.provider);
  Member(writer, "Currency", manifest.currency);
  if (price.total) Member(writer, "Total", price.total->plain(manifest.decimals));
  if (!price.problems.empty()) {
    Text(writer, "Reasons");
    writer.StartArray();
    for (const PriceProblem& problem : price.problems) {
      writer.StartObject();
      Member(writer, "Reason", NoPriceReasonName(problem.reason));
      Member(writer, "Message", problem.message);
      writer.EndObject();
    }
    writer.EndArray();
  }
  Text(writer, "Components");
  writer.StartArray();
  for (const PriceComponent& component : price.components) {
    writer.StartObject();
    Member(writer, "Kind", PriceComponentKindName(component.kind));
    if (!component.hrg.empty()) Member(writer, "HRG", component.hrg);
    Text(writer, "Inputs");
    writer.StartObject();
    for (const auto& [name, value] : component.inputs) Member(writer, name, value);
    writer.EndObject();
    Member(writer, "Arithmetic", component.arithmetic);
    Member(writer, "Amount", component.amount.plain(manifest.decimals));
    writer.EndObject();
  }
  writer.EndArray();
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

std::string PriceLine(const PriceResult& price, const TariffManifest& manifest) {
  std::string line;
  if (!price.total) {
    line = "no price: ";
    for (size_t i = 0; i < price.problems.size(); ++i) {
      if (i > 0) line += "; ";
      line += price.problems[i].message;
    }
    return line;
  }
  line = price.setting + " on " + price.date + ": ";
  for (const PriceComponent& component : price.components) {
    line += component.arithmetic;
    line += "; ";
  }
  line += "total " + price.total->grouped(manifest.decimals) + " " + manifest.currency;
  return line;
}

bool AddPriceMember(std::string& response, std::string_view priceJson) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t close = response.find_last_not_of(kBlanks);
  if (close == std::string::npos || response[close] != '}') return false;
  const size_t before =
      close == 0 ? std::string::npos : response.find_last_not_of(kBlanks, close - 1);
  if (before == std::string::npos) return false;
  std::string member = response[before] == '{' ? "\"" : ",\"";
  member += kPriceMember;
  member += "\":";
  member += priceJson;
  response.insert(close, member);
  return true;
}

}  // namespace talvik::host
