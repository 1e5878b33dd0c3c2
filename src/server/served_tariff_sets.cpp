/*
 * Keeps the tariff sets in a vector in the order they are added, and answers by name or with the
 * whole list. Adding a set takes over its tariffs and builds a pricer on them; the lookup, the
 * JSON listing and the joined names then walk the same vector and change nothing. The adding has
 * to be finished before threads share the object, since the vector has no lock.
 */
#include "server/served_tariff_sets.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <utility>

namespace talvik::server {

namespace {

void WriteString(rapidjson::Writer<rapidjson::StringBuffer>& writer, const std::string& text) {
  writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
}

}  // namespace

void ServedTariffSets::add(std::string name, std::unique_ptr<host::TariffSet> tariffs,
                           const host::PricingOptions& options) {
  auto served = std::make_unique<ServedTariffSet>();
  served->name = std::move(name);
  served->tariffs = std::move(tariffs);
  served->options = options;
  // Built from the members, not the parameters: `tariffs` was moved from above and is null by now.
  served->pricer = std::make_unique<host::Pricer>(*served->tariffs, served->options);
  sets_.push_back(std::move(served));
}

const ServedTariffSet* ServedTariffSets::find(std::string_view name) const {
  for (const std::unique_ptr<ServedTariffSet>& served : sets_) {
    // With a name added twice, the first one added is found.
    if (served->name == name) return served.get();
  }
  return nullptr;
}

std::string ServedTariffSets::listing() const {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("Tariffs");
  writer.StartArray();
  for (const std::unique_ptr<ServedTariffSet>& served : sets_) {
    writer.StartObject();
    writer.Key("Name");
    WriteString(writer, served->name);
    writer.Key("Title");
    WriteString(writer, served->tariffs->manifest().name);
    writer.Key("Currency");
    WriteString(writer, served->tariffs->manifest().currency);
    writer.EndObject();
  }
  writer.EndArray();
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

std::string ServedTariffSets::names() const {
  std::string text;
  for (const std::unique_ptr<ServedTariffSet>& served : sets_) {
    text += (text.empty() ? "" : ", ") + served->name;
  }
  return text;
}

}  // namespace talvik::server
