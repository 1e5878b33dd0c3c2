// The SQLite loadable extension (.load talvik_sqlite): the functions
//   talvik_group(request [, tables])    the response, as CS_Process writes it
//   talvik_explain(request [, tables])  as CS_ProcessExplained writes it
//   talvik_price(request [, tables [, tariffs [, activity_date [, explained]]]])
//                                       the "Price" member talvik group
//                                       --tariffs gives the request's record
//   talvik_tables([setting])            the table sets this connection groups
//                                       with (NAME=DIR, ...), set or shown
//   talvik_tariffs([setting])           the tariff sets it prices with, alike
// over a DatabaseGrouper of the connection's own. A record that cannot be
// grouped comes back as a response with errors; a setting, a set name or a
// set that is wrong is an SQL error. Nothing thrown leaves a function.
#include <dlfcn.h>
#include <sqlite3ext.h>

#include <new>
#include <string>
#include <string_view>

#include "database/database_grouper.h"
#include "database/sqlite/demo_tables.h"
#include "database/table_set_setting.h"

SQLITE_EXTENSION_INIT1

namespace talvik::database {

namespace {

// What the connection's functions share; each registration holds a
// reference, and the last one let go of deletes it.
struct Connection {
  DatabaseGrouper grouper;
  std::string setting;
  std::string tariffsSetting;
  int references = 0;
};

void Release(void* data) {
  Connection* connection = static_cast<Connection*>(data);
  if (--connection->references == 0) delete connection;
}

std::string_view TextOf(sqlite3_value* value) {
  const unsigned char* text = sqlite3_value_text(value);
  if (!text) return {};
  return {reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_value_bytes(value))};
}

bool AnyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  }
  return false;
}

// The response as the function's value; a refusal as an SQL error.
void Reply(sqlite3_context* context, const DatabaseGrouper::Outcome& outcome) {
  if (outcome.status == DatabaseGrouper::Status::kGrouped) {
    sqlite3_result_text(context, outcome.text.data(), static_cast<int>(outcome.text.size()),
                        SQLITE_TRANSIENT);
  } else {
    sqlite3_result_error(context, outcome.text.data(), static_cast<int>(outcome.text.size()));
  }
}

void Answer(sqlite3_context* context, int argc, sqlite3_value** argv, bool explained) {
  if (AnyNull(argc, argv)) {
    sqlite3_result_null(context);
    return;
  }
  Connection& connection = *static_cast<Connection*>(sqlite3_user_data(context));
  const std::string_view request = TextOf(argv[0]);
  const std::string_view setName = argc > 1 ? TextOf(argv[1]) : std::string_view();
  if (!request.data() || (argc > 1 && !setName.data())) {
    sqlite3_result_error_nomem(context);
    return;
  }
  try {
    Reply(context, connection.grouper.group(connection.setting, setName, request.data(),
                                            request.size(), explained));
  } catch (...) {
    sqlite3_result_error_nomem(context);
  }
}

void Group(sqlite3_context* context, int argc, sqlite3_value** argv) {
  Answer(context, argc, argv, false);
}

void Explain(sqlite3_context* context, int argc, sqlite3_value** argv) {
  Answer(context, argc, argv, true);
}

// (request [, tables [, tariffs [, activity_date [, explained]]]]): a null
// after the request is as the argument not given.
void Price(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  Connection& connection = *static_cast<Connection*>(sqlite3_user_data(context));
  const std::string_view request = TextOf(argv[0]);
  if (!request.data()) {
    sqlite3_result_error_nomem(context);
    return;
  }
  auto text = [&](int argument) { return argc > argument ? TextOf(argv[argument]) : ""; };
  try {
    DatabaseGrouper::PriceCall call;
    call.tablesSetting = connection.setting;
    call.tablesName = text(1);
    call.tariffsSetting = connection.tariffsSetting;
    call.tariffsName = text(2);
    call.activityDate = text(3);
    call.explained = argc > 4 && sqlite3_value_int(argv[4]) != 0;
    Reply(context, connection.grouper.price(call, request.data(), request.size()));
  } catch (...) {
    sqlite3_result_error_nomem(context);
  }
}

// Shows the setting of the sets of `kind`, or sets it when given.
void ChooseSets(sqlite3_context* context, int argc, sqlite3_value** argv, std::string_view kind,
                std::string& setting) {
  try {
    if (argc == 1) {
      const std::string_view chosen = TextOf(argv[0]);
      std::vector<NamedTableSet> sets;
      std::string error;
      if (!ParseNamedFolderSetting(chosen, kind, sets, error)) {
        error = "the " + std::string(kind) + "s setting " + error;
        sqlite3_result_error(context, error.data(), static_cast<int>(error.size()));
        return;
      }
      setting = std::string(chosen);
    }
    sqlite3_result_text(context, setting.data(), static_cast<int>(setting.size()),
                        SQLITE_TRANSIENT);
  } catch (...) {
    sqlite3_result_error_nomem(context);
  }
}

void Tables(sqlite3_context* context, int argc, sqlite3_value** argv) {
  Connection& connection = *static_cast<Connection*>(sqlite3_user_data(context));
  ChooseSets(context, argc, argv, "table set", connection.setting);
}

void Tariffs(sqlite3_context* context, int argc, sqlite3_value** argv) {
  Connection& connection = *static_cast<Connection*>(sqlite3_user_data(context));
  ChooseSets(context, argc, argv, "tariff set", connection.tariffsSetting);
}

// "demo=" and the demonstration set of `kind` ("tables", "tariffs") beside
// the library, else the one installed at `installed` from its folder.
std::string DefaultSetting(std::string_view kind, std::string_view installed) {
  Dl_info library{};
  dladdr(reinterpret_cast<void*>(&Release), &library);
  return "demo=" + DemoSetBeside(library.dli_fname ? library.dli_fname : "", kind, installed);
}

struct Function {
  const char* name;
  int arguments;
  int flags;
  void (*call)(sqlite3_context*, int, sqlite3_value**);
};

// Grouping reads no database and changes nothing; choosing folders is for
// the connection's own statements, never for a schema's triggers or views.
constexpr Function kFunctions[] = {
    {"talvik_group", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, Group},
    {"talvik_group", 2, SQLITE_UTF8 | SQLITE_INNOCUOUS, Group},
    {"talvik_explain", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, Explain},
    {"talvik_explain", 2, SQLITE_UTF8 | SQLITE_INNOCUOUS, Explain},
    {"talvik_price", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, Price},
    {"talvik_price", 2, SQLITE_UTF8 | SQLITE_INNOCUOUS, Price},
    {"talvik_price", 3, SQLITE_UTF8 | SQLITE_INNOCUOUS, Price},
    {"talvik_price", 4, SQLITE_UTF8 | SQLITE_INNOCUOUS, Price},
    {"talvik_price", 5, SQLITE_UTF8 | SQLITE_INNOCUOUS, Price},
    {"talvik_tables", 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, Tables},
    {"talvik_tables", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, Tables},
    {"talvik_tariffs", 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, Tariffs},
    {"talvik_tariffs", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, Tariffs},
};

}  // namespace

}  // namespace talvik::database

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(
    sqlite3* db, char** error, const sqlite3_api_routines* api) {
  using namespace talvik::database;
  SQLITE_EXTENSION_INIT2(api);
  Connection* connection = nullptr;
  try {
    connection = new Connection();
    connection->setting = DefaultSetting("tables", TALVIK_INSTALLED_DEMO_TABLES);
    connection->tariffsSetting = DefaultSetting("tariffs", TALVIK_INSTALLED_DEMO_TARIFFS);
  } catch (...) {
    delete connection;
    return SQLITE_NOMEM;
  }
  // Held while registering, so that a failed registration, which releases
  // at once, cannot delete it under the ones still to come.
  connection->references = 1;
  int status = SQLITE_OK;
  for (const Function& function : kFunctions) {
    ++connection->references;
    status = sqlite3_create_function_v2(db, function.name, function.arguments, function.flags,
                                        connection, function.call, nullptr, nullptr, Release);
    if (status != SQLITE_OK) break;
  }
  Release(connection);
  if (status != SQLITE_OK) *error = sqlite3_mprintf("talvik: the functions cannot be registered");
  return status;
}
