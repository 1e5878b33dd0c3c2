/*
 * Looks a folder up among the sets already prepared and, on a miss, prepares it and wraps it in a
 * grouper that the map then owns.
 */
#include "database/kept_table_sets.h"

#include <algorithm>

namespace talvik::database {

namespace {

// A database has no such option: the hint the commands give is cut.
void DropCommandHint(std::string& message) {
  // The match takes in the line break before the hint, so the shortened message does not end in an
  // empty line.
  const size_t hint = message.find(std::string("\n  (") + host::kAllowDamagedTablesOption);
  if (hint != std::string::npos) message.erase(hint);
}

}  // namespace

TableSetGrouper* KeptTableSets::find(const std::string& directory,
                                     host::CheckedPreparation& failure) {
  // A kept set returns here with `failure` untouched, so the null pointer, not `failure`, tells a
  // caller that preparing failed.
  if (auto kept = sets_.find(directory); kept != sets_.end()) return kept->second.get();
  auto tables = std::make_unique<host::TableSet>(directory);
  failure = host::PrepareChecked(*tables, false);
  if (failure.verdict != host::PreparationVerdict::kReady) {
    DropCommandHint(failure.message);
    return nullptr;
  }
  auto grouper = std::make_unique<TableSetGrouper>(std::move(tables));
  return sets_.emplace(directory, std::move(grouper)).first->second.get();
}

void KeptTableSets::keepOnly(const std::vector<std::string>& directories) {
  std::erase_if(sets_, [&](const auto& entry) {
    return std::find(directories.begin(), directories.end(), entry.first) == directories.end();
  });
}

}  // namespace talvik::database
