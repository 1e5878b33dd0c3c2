#include "database/database_grouper.h"

#include <utility>

#include "host/batch/json_lines_grouper.h"

namespace talvik::database {

DatabaseGrouper::Outcome DatabaseGrouper::group(std::string_view setting, std::string_view setName,
                                                const char* request, size_t length,
                                                bool explained) {
  Outcome outcome{Status::kGrouped, {}};
  TableSetGrouper* tables = choose(setting, setName, outcome);
  if (tables) outcome.text = tables->answer(request, length, explained);
  return outcome;
}

DatabaseGrouper::Outcome DatabaseGrouper::groupSpell(std::string_view setting,
                                                     std::string_view setName,
                                                     std::string_view mode, std::string_view rows) {
  Outcome outcome{Status::kGrouped, {}};
  TableSetGrouper* tables = choose(setting, setName, outcome);
  if (!tables) return outcome;
  std::string problem;
  if (!spellRequest_.write(mode, rows, problem)) {
    message_ = host::InputErrorRecord(problem);
    outcome.text = message_;
    return outcome;
  }
  outcome.text = tables->answer(spellRequest_.request(), spellRequest_.length(), false);
  return outcome;
}

TableSetGrouper* DatabaseGrouper::choose(std::string_view setting, std::string_view setName,
                                         Outcome& failure) {
  if (setting != setting_ || (sets_.empty() && settingError_.empty())) {
    setting_ = std::string(setting);
    settingError_.clear();
    if (!ParseTableSetSetting(setting, sets_, settingError_)) sets_.clear();
    std::vector<std::string> directories;
    for (const NamedTableSet& set : sets_) directories.push_back(set.directory);
    kept_.keepOnly(directories);
  }
  if (!settingError_.empty()) {
    failure = fail(Status::kBadSetting, "the table sets setting " + settingError_);
    return nullptr;
  }
  const NamedTableSet* chosen = setName.empty() ? &sets_.front() : nullptr;
  for (const NamedTableSet& set : sets_) {
    if (!chosen && set.name == setName) chosen = &set;
  }
  if (!chosen) {
    failure = fail(Status::kUnknownSet, "no table set is named \"" + std::string(setName) +
                                            "\"; the sets are " + TableSetNames(sets_));
    return nullptr;
  }
  host::CheckedPreparation preparation;
  TableSetGrouper* tables = kept_.find(chosen->directory, preparation);
  if (!tables) {
    failure = fail(preparation.verdict == host::PreparationVerdict::kDamaged ? Status::kDamaged
                                                                             : Status::kNotPrepared,
                   "table set " + chosen->name + ": " + preparation.message);
  }
  return tables;
}

DatabaseGrouper::Outcome DatabaseGrouper::fail(Status status, std::string message) {
  message_ = std::move(message);
  return {status, message_};
}

}  // namespace talvik::database
