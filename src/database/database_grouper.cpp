/*
 * Answers each call in the same steps: choose the named folder from the setting, find its prepared
 * or loaded set among those kept, then run the request through it. The choose methods return null
 * and fill in the outcome when a step fails, and the public methods pass that outcome on. Error
 * texts, prices and refused spells share message_, which is why a result lasts only until the next
 * call.
 */
#include "database/database_grouper.h"

#include <utility>

#include "host/batch/json_lines_grouper.h"
#include "host/batch/valid_utf8.h"

namespace talvik::database {

namespace {

// Why a call is refused when its set could not be chosen.
DatabaseGrouper::Status RefusalOf(NamedFolders::Choice choice) {
  return choice == NamedFolders::Choice::kBadSetting ? DatabaseGrouper::Status::kBadSetting
                                                     : DatabaseGrouper::Status::kUnknownSet;
}

}  // namespace

DatabaseGrouper::Outcome DatabaseGrouper::group(std::string_view setting, std::string_view setName,
                                                const char* request, size_t length,
                                                bool explained) {
  // Starts out as grouped; choose() replaces the whole outcome when it fails, so no further status
  // check is needed.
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
    // Rows that cannot form a request still give kGrouped, with an error record as the response,
    // so one bad spell does not fail the database call. The record goes into message_ because the
    // outcome only views its text, and a local string would be gone on return.
    message_ = host::InputErrorRecord(problem);
    outcome.text = message_;
    return outcome;
  }
  outcome.text = tables->answer(spellRequest_.request(), spellRequest_.length(), false);
  return outcome;
}

DatabaseGrouper::Outcome DatabaseGrouper::price(const PriceCall& call, const char* request,
                                                size_t length) {
  Outcome outcome{Status::kGrouped, {}};
  // The table set is chosen before the tariff set, so when both are wrong the table set's failure
  // is the one reported.
  TableSetGrouper* tables = choose(call.tablesSetting, call.tablesName, outcome);
  if (!tables) return outcome;
  TariffSetPricing* tariffs = chooseTariffs(call, outcome);
  if (!tariffs) return outcome;
  host::RecordPricing& pricing = tariffs->pricing(call.explained);
  const host::PriceResult& price = tables->price(request, length, pricing, call.activityDate);
  // Valid UTF-8 whatever bytes of the request it names, as the command writes it.
  price_.clear();
  // Appends to what price_ holds, hence the clear() before it; message_ is cleared for the same
  // reason. Both are members, so their storage can be reused from call to call.
  pricing.appendPriceJson(price, price_);
  message_.clear();
  host::AppendValidUtf8(message_, price_);
  outcome.text = message_;
  return outcome;
}

TableSetGrouper* DatabaseGrouper::choose(std::string_view setting, std::string_view setName,
                                         Outcome& failure) {
  NamedFolders::Choice choice;
  std::string problem;
  bool reread = false;
  const NamedTableSet* chosen = sets_.choose(setting, setName, choice, problem, reread);
  // Once the setting has been read again, sets in folders it does not name are dropped. This comes
  // before the null check, so it happens even when the call's own set name is unknown.
  if (reread) kept_.keepOnly(sets_.directories());
  if (!chosen) {
    failure = fail(RefusalOf(choice), std::move(problem));
    return nullptr;
  }
  host::CheckedPreparation preparation;
  TableSetGrouper* tables = kept_.find(chosen->directory, preparation);
  if (!tables) {
    // Only a damaged verdict has a status of its own; every other reason for a missing set is
    // reported as not prepared. `tables` is null here, so the return below hands back the failure.
    failure = fail(preparation.verdict == host::PreparationVerdict::kDamaged ? Status::kDamaged
                                                                             : Status::kNotPrepared,
                   "table set " + chosen->name + ": " + preparation.message);
  }
  return tables;
}

TariffSetPricing* DatabaseGrouper::chooseTariffs(const PriceCall& call, Outcome& failure) {
  NamedFolders::Choice choice;
  std::string problem;
  bool reread = false;
  const NamedTableSet* chosen =
      tariffSets_.choose(call.tariffsSetting, call.tariffsName, choice, problem, reread);
  if (reread) keptTariffs_.keepOnly(tariffSets_.directories());
  if (!chosen) {
    failure = fail(RefusalOf(choice), std::move(problem));
    return nullptr;
  }
  std::string faults;
  TariffSetPricing* tariffs = keptTariffs_.find(chosen->directory, faults);
  if (!tariffs) {
    failure = fail(Status::kFaultyTariffs, "tariff set " + chosen->name + ": " + faults);
    return nullptr;
  }
  // As the commands refuse such a set without --date-column.
  if (call.activityDate.empty() && !tariffs->tariffs().singlePeriod()) {
    failure =
        fail(Status::kNoDate, "tariff set " + chosen->name +
                                  " prices several periods: give each record's activity date");
    return nullptr;
  }
  return tariffs;
}

// Stores the message before viewing it: the outcome holds a std::string_view, which would dangle
// if it pointed at the parameter.
DatabaseGrouper::Outcome DatabaseGrouper::fail(Status status, std::string message) {
  message_ = std::move(message);
  return {status, message_};
}

}  // namespace talvik::database
