/*
 * Puts C functions around a DatabaseGrouper. Each call turns null names into empty ones, runs the
 * grouper's method inside a try block, and converts the outcome into a C status and a text
 * pointer. The pointer refers to memory the grouper side keeps, so nothing is copied for the
 * caller.
 */
#include "database/database_api.h"

#include <new>

#include "database/database_grouper.h"

struct TalvikDatabase {
  talvik::database::DatabaseGrouper grouper;
};

namespace {

using talvik::database::DatabaseGrouper;

// Has no default case, so a compiler can warn when a new Status is not mapped. A value outside the
// enumeration falls through to TALVIK_DATABASE_FAILED.
TalvikDatabaseStatus StatusOf(DatabaseGrouper::Status status) {
  switch (status) {
    case DatabaseGrouper::Status::kGrouped:
      return TALVIK_DATABASE_GROUPED;
    case DatabaseGrouper::Status::kBadSetting:
      return TALVIK_DATABASE_BAD_SETTING;
    case DatabaseGrouper::Status::kUnknownSet:
      return TALVIK_DATABASE_UNKNOWN_SET;
    case DatabaseGrouper::Status::kDamaged:
      return TALVIK_DATABASE_DAMAGED;
    case DatabaseGrouper::Status::kNotPrepared:
      return TALVIK_DATABASE_NOT_PREPARED;
    case DatabaseGrouper::Status::kFaultyTariffs:
      return TALVIK_DATABASE_FAULTY_TARIFFS;
    case DatabaseGrouper::Status::kNoDate:
      return TALVIK_DATABASE_NO_DATE;
  }
  return TALVIK_DATABASE_FAILED;
}

// The length of the view is dropped here, so every outcome's text has to end in a NUL.
TalvikDatabaseResult ResultOf(DatabaseGrouper::Outcome outcome) {
  return {StatusOf(outcome.status), outcome.text.data()};
}

// Nothing the grouper throws but std::bad_alloc; anything else is reported alike.
constexpr TalvikDatabaseResult kFailed = {TALVIK_DATABASE_FAILED, "out of memory"};

// Constructing a std::string_view from a null pointer is undefined, so null has to become an empty
// text first.
const char* OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

extern "C" {

TalvikDatabase* talvik_database_open(void) { return new (std::nothrow) TalvikDatabase(); }

TalvikDatabaseResult talvik_database_group(TalvikDatabase* database, const char* setting,
                                           const char* set_name, const char* request, size_t length,
                                           bool explained) {
  try {
    return ResultOf(
        database->grouper.group(OrEmpty(setting), OrEmpty(set_name), request, length, explained));
  } catch (...) {
    return kFailed;
  }
}

TalvikDatabaseResult talvik_database_group_spell(TalvikDatabase* database, const char* setting,
                                                 const char* set_name, const char* mode,
                                                 const char* rows, size_t length) {
  try {
    // `rows` is bounded by `length` alone, so it needs no NUL at its end, unlike the names.
    return ResultOf(database->grouper.groupSpell(OrEmpty(setting), OrEmpty(set_name), OrEmpty(mode),
                                                 std::string_view(rows, length)));
  } catch (...) {
    return kFailed;
  }
}

TalvikDatabaseResult talvik_database_price(TalvikDatabase* database, const TalvikPriceCall* call,
                                           const char* request, size_t length) {
  try {
    // Holds views of the caller's strings, not copies, so these have to last until price()
    // returns. `call` itself must not be null; only its texts may be.
    DatabaseGrouper::PriceCall named;
    named.tablesSetting = OrEmpty(call->tables_setting);
    named.tablesName = OrEmpty(call->tables_name);
    named.tariffsSetting = OrEmpty(call->tariffs_setting);
    named.tariffsName = OrEmpty(call->tariffs_name);
    named.activityDate = OrEmpty(call->activity_date);
    named.explained = call->explained;
    return ResultOf(database->grouper.price(named, request, length));
  } catch (...) {
    return kFailed;
  }
}

}  // extern "C"
