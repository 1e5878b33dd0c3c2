/*
 * Keeps the table sets in the order they are added, which makes the first one the default. Each
 * set is prepared and given its gate before it is stored, so lookups and listings see ready sets
 * only.
 */
#include "server/served_table_sets.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <filesystem>

#include "host/tables/preparation_report.h"
#include "host/tables/table_location.h"

namespace talvik::server {

namespace {

constexpr std::string_view kDemoName = "demo";

}  // namespace

bool ParseTableSetChoices(const std::vector<std::string>& options,
                          std::vector<TableSetChoice>& choices, std::string& error) {
  choices.clear();
  // The demonstration choice is put in directly because ParseNamedFolders refuses an empty
  // directory; with no options it has nothing to read and returns true.
  if (options.empty()) choices.push_back({std::string(kDemoName), ""});
  return ParseNamedFolders(options, "--tables", "table set", choices, error);
}

bool ServedTableSets::add(const TableSetChoice& choice, bool allowDamaged, std::string& error,
                          std::string& warning) {
  auto tables = std::make_unique<host::TableSet>(host::TablesPrefix(choice.directory));
  const host::CheckedPreparation preparation = host::PrepareChecked(*tables, allowDamaged);
  if (preparation.verdict != host::PreparationVerdict::kReady) {
    error = preparation.message;
    return false;
  }
  warning = preparation.message;
  auto gate = std::make_unique<TableSetGate>(*tables);
  // Moving the pointers leaves the set and its gate at their addresses, so the gate's tables stay
  // in place and pointers from find() hold when `sets_` grows.
  sets_.push_back({choice.name, std::move(tables), std::move(gate)});
  return true;
}

TableSetGate* ServedTableSets::find(std::string_view name) {
  if (name.empty()) return sets_.empty() ? nullptr : sets_.front().gate.get();
  for (Served& served : sets_) {
    // The first match wins; add() does not compare names, but ParseTableSetChoices refuses
    // duplicates beforehand.
    if (served.name == name) return served.gate.get();
  }
  return nullptr;
}

std::string ServedTableSets::listing() const {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("Tables");
  writer.StartArray();
  for (const Served& served : sets_) {
    writer.StartObject();
    writer.Key("Name");
    writer.String(served.name.c_str(), static_cast<rapidjson::SizeType>(served.name.size()));
    writer.EndObject();
  }
  writer.EndArray();
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

std::string ServedTableSets::names() const {
  std::string text;
  // `text` is empty only before the first name, which therefore gets no separator.
  for (const Served& served : sets_) text += (text.empty() ? "" : ", ") + served.name;
  return text;
}

}  // namespace talvik::server
