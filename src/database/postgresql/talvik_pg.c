/* The PostgreSQL extension talvik: the SQL functions of talvik--1.1.sql over
 * the C interface of DatabaseGrouper (database/database_api.h). This file is
 * C so that ereport's jump never crosses a C++ frame: the grouper returns
 * every failure as a status, and only this file raises errors. Each backend
 * and each parallel worker keeps a grouper of its own, and so its own
 * prepared table sets. */
#include "postgres.h"

#include "fmgr.h"
#include "lib/stringinfo.h"
#include "miscadmin.h"
#include "utils/builtins.h"
#include "utils/date.h"
#include "utils/datetime.h"
#include "utils/fmgrprotos.h"
#include "utils/guc.h"
#include "utils/jsonb.h"

#include "database/database_api.h"

PG_MODULE_MAGIC;

void _PG_init(void);

/* The settings talvik.tables and talvik.tariffs: NAME=DIR, ...
 * (table_set_setting.h). */
static char* tables_setting = NULL;
static char* tariffs_setting = NULL;
static TalvikDatabase* database = NULL;

void _PG_init(void) {
  /* The demonstration set is installed with the extension, under the share
   * folder of the server that runs it. */
  char share[MAXPGPATH];
  char demo[MAXPGPATH + 32];
  char demo_tariffs[MAXPGPATH + 32];
  get_share_path(my_exec_path, share);
  snprintf(demo, sizeof demo, "demo=%s/talvik/tables/demo/", share);
  snprintf(demo_tariffs, sizeof demo_tariffs, "demo=%s/talvik/tariffs/demo/", share);
  /* Only a superuser (or a role granted SET on it) chooses the folders the
   * server reads; everyone picks among them by name. The setting is read at
   * each call, not checked when set: a value set before the library was
   * loaded would otherwise give way to the default with a mere warning. */
  DefineCustomStringVariable("talvik.tables",
                             "The table sets Talvik groups with: NAME=DIR, separated by commas.",
                             "The first set is the one a call that names none groups with.",
                             &tables_setting, demo, PGC_SUSET, 0, NULL, NULL, NULL);
  DefineCustomStringVariable("talvik.tariffs",
                             "The tariff sets Talvik prices with: NAME=DIR, separated by commas.",
                             "The first set is the one a call that names none prices with.",
                             &tariffs_setting, demo_tariffs, PGC_SUSET, 0, NULL, NULL, NULL);
  MarkGUCPrefixReserved("talvik");
}

static TalvikDatabase* open_database(void) {
  if (database == NULL) database = talvik_database_open();
  if (database == NULL) ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory")));
  return database;
}

static int error_code_of(TalvikDatabaseStatus status) {
  switch (status) {
    case TALVIK_DATABASE_BAD_SETTING:
      return ERRCODE_INVALID_PARAMETER_VALUE;
    case TALVIK_DATABASE_UNKNOWN_SET:
      return ERRCODE_UNDEFINED_OBJECT;
    case TALVIK_DATABASE_DAMAGED:
      return ERRCODE_DATA_CORRUPTED;
    case TALVIK_DATABASE_NOT_PREPARED:
      return ERRCODE_UNDEFINED_FILE;
    case TALVIK_DATABASE_FAULTY_TARIFFS:
      return ERRCODE_CONFIG_FILE_ERROR;
    case TALVIK_DATABASE_NO_DATE:
      return ERRCODE_NULL_VALUE_NOT_ALLOWED;
    default:
      return ERRCODE_OUT_OF_MEMORY;
  }
}

/* The first line of the grouper's message is the error; the lines after it,
 * one level of indentation less, its detail. */
static void raise_failure(TalvikDatabaseResult result) {
  const char* newline = strchr(result.text, '\n');
  StringInfoData detail;
  const char* line;
  if (newline == NULL)
    ereport(ERROR, (errcode(error_code_of(result.status)), errmsg("%s", result.text)));
  initStringInfo(&detail);
  for (line = newline + 1; *line != '\0';) {
    const char* end = strchr(line, '\n');
    size_t length = end ? (size_t)(end - line) : strlen(line);
    if (strncmp(line, "  ", 2) == 0) {
      line += 2;
      length -= 2;
    }
    if (detail.len > 0) appendStringInfoChar(&detail, '\n');
    appendBinaryStringInfo(&detail, line, (int)length);
    line += length;
    if (*line == '\n') ++line;
  }
  ereport(ERROR, (errcode(error_code_of(result.status)),
                  errmsg("%.*s", (int)(newline - result.text), result.text),
                  errdetail("%s", detail.data)));
}

static Datum response_of(TalvikDatabaseResult result) {
  if (result.status != TALVIK_DATABASE_GROUPED) raise_failure(result);
  return DirectFunctionCall1(jsonb_in, CStringGetDatum(result.text));
}

static Datum answer(FunctionCallInfo fcinfo, bool explained) {
  Jsonb* request = PG_GETARG_JSONB_P(0);
  char* json = JsonbToCString(NULL, &request->root, VARSIZE(request));
  char* set_name = PG_NARGS() > 1 ? text_to_cstring(PG_GETARG_TEXT_PP(1)) : NULL;
  return response_of(talvik_database_group(open_database(), tables_setting, set_name, json,
                                           strlen(json), explained));
}

PG_FUNCTION_INFO_V1(talvik_pg_group);
Datum talvik_pg_group(PG_FUNCTION_ARGS) { return answer(fcinfo, false); }

PG_FUNCTION_INFO_V1(talvik_pg_explain);
Datum talvik_pg_explain(PG_FUNCTION_ARGS) { return answer(fcinfo, true); }

/* The state of talvik.group_spell: the episodes' rows so far as the text of
 * a JSON array not yet closed, the method and the set named by the first. */
typedef struct SpellRows {
  StringInfoData rows;
  char* mode;
  char* set_name;
} SpellRows;

static char* copy_text_argument(FunctionCallInfo fcinfo, int argument) {
  if (PG_NARGS() <= argument || PG_ARGISNULL(argument)) return NULL;
  return text_to_cstring(PG_GETARG_TEXT_PP(argument));
}

/* (state, mode, episode [, tables]): appends the episode's row. */
PG_FUNCTION_INFO_V1(talvik_pg_group_spell_step);
Datum talvik_pg_group_spell_step(PG_FUNCTION_ARGS) {
  MemoryContext aggregate_context;
  MemoryContext caller_context;
  SpellRows* state = PG_ARGISNULL(0) ? NULL : (SpellRows*)PG_GETARG_POINTER(0);
  Jsonb* episode;
  if (!AggCheckCallContext(fcinfo, &aggregate_context))
    ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED),
                    errmsg("talvik.group_spell_step is called by the aggregate "
                           "talvik.group_spell only")));
  /* A null row is no episode, as aggregates pass nulls over. */
  if (PG_ARGISNULL(2)) {
    if (state == NULL) PG_RETURN_NULL();
    PG_RETURN_POINTER(state);
  }
  episode = PG_GETARG_JSONB_P(2);
  if (state == NULL) {
    caller_context = MemoryContextSwitchTo(aggregate_context);
    state = (SpellRows*)palloc0(sizeof(SpellRows));
    initStringInfo(&state->rows);
    appendStringInfoChar(&state->rows, '[');
    state->mode = copy_text_argument(fcinfo, 1);
    state->set_name = copy_text_argument(fcinfo, 3);
    MemoryContextSwitchTo(caller_context);
  } else {
    appendStringInfoChar(&state->rows, ',');
  }
  /* The text grows where the state lives (repalloc keeps a chunk's context);
   * what the conversion needs meanwhile goes with the row. */
  JsonbToCString(&state->rows, &episode->root, VARSIZE(episode));
  PG_RETURN_POINTER(state);
}

/* (state): the response to the spell. The state is only read, so that the
 * aggregate also serves as a window function. */
PG_FUNCTION_INFO_V1(talvik_pg_group_spell_final);
Datum talvik_pg_group_spell_final(PG_FUNCTION_ARGS) {
  SpellRows* state;
  StringInfoData rows;
  if (PG_ARGISNULL(0)) PG_RETURN_NULL();
  state = (SpellRows*)PG_GETARG_POINTER(0);
  initStringInfo(&rows);
  appendBinaryStringInfo(&rows, state->rows.data, state->rows.len);
  appendStringInfoChar(&rows, ']');
  return response_of(talvik_database_group_spell(open_database(), tables_setting, state->set_name,
                                                 state->mode, rows.data, (size_t)rows.len));
}

/* (request, tables, tariffs, activity_date, explained), any of them null
 * but the request: its record's price, as the text of its JSON object. */
static const char* price_of(FunctionCallInfo fcinfo) {
  TalvikPriceCall call;
  Jsonb* request = PG_GETARG_JSONB_P(0);
  char* json = JsonbToCString(NULL, &request->root, VARSIZE(request));
  char date[32];
  TalvikDatabaseResult result;
  memset(&call, 0, sizeof call);
  call.tables_setting = tables_setting;
  call.tables_name = copy_text_argument(fcinfo, 1);
  call.tariffs_setting = tariffs_setting;
  call.tariffs_name = copy_text_argument(fcinfo, 2);
  if (!PG_ARGISNULL(3)) {
    DateADT day = PG_GETARG_DATEADT(3);
    if (DATE_NOT_FINITE(day)) {
      /* No day to price on: the record's price says so. */
      snprintf(date, sizeof date, "%s", DATE_IS_NOBEGIN(day) ? "-infinity" : "infinity");
    } else {
      int year, month, mday;
      j2date(day + POSTGRES_EPOCH_JDATE, &year, &month, &mday);
      snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, mday);
    }
    call.activity_date = date;
  }
  call.explained = !PG_ARGISNULL(4) && PG_GETARG_BOOL(4);
  result = talvik_database_price(open_database(), &call, json, strlen(json));
  if (result.status != TALVIK_DATABASE_GROUPED) raise_failure(result);
  return result.text;
}

PG_FUNCTION_INFO_V1(talvik_pg_price);
Datum talvik_pg_price(PG_FUNCTION_ARGS) {
  if (PG_ARGISNULL(0)) PG_RETURN_NULL();
  return DirectFunctionCall1(jsonb_in, CStringGetDatum(price_of(fcinfo)));
}

PG_FUNCTION_INFO_V1(talvik_pg_price_text);
Datum talvik_pg_price_text(PG_FUNCTION_ARGS) {
  if (PG_ARGISNULL(0)) PG_RETURN_NULL();
  PG_RETURN_TEXT_P(cstring_to_text(price_of(fcinfo)));
}
