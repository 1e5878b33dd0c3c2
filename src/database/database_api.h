/* The C interface of DatabaseGrouper, for database glue written in C (the
 * PostgreSQL extension): no C++ type and no exception crosses it. Every
 * function catches what the grouper throws (out of memory) and reports it as
 * TALVIK_DATABASE_FAILED, so that the glue raises the database's own error
 * instead of unwinding through the database's frames. */
#ifndef TALVIK_DATABASE_DATABASE_API_H_
#define TALVIK_DATABASE_DATABASE_API_H_

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TalvikDatabase TalvikDatabase;

typedef enum TalvikDatabaseStatus {
  TALVIK_DATABASE_GROUPED,        /* text is the response */
  TALVIK_DATABASE_BAD_SETTING,    /* the table sets setting cannot be read */
  TALVIK_DATABASE_UNKNOWN_SET,    /* the call names a set the setting does not */
  TALVIK_DATABASE_DAMAGED,        /* the set's files are damaged */
  TALVIK_DATABASE_NOT_PREPARED,   /* the set did not prepare */
  TALVIK_DATABASE_FAULTY_TARIFFS, /* the tariff set has faults */
  TALVIK_DATABASE_NO_DATE,        /* no activity date, for a set of several periods */
  TALVIK_DATABASE_FAILED          /* out of memory */
} TalvikDatabaseStatus;

/* The response, or what went wrong: a first line, then lines of detail
 * indented by two blanks. NUL-terminated; valid until the next call with the
 * same TalvikDatabase. */
typedef struct TalvikDatabaseResult {
  TalvikDatabaseStatus status;
  const char* text;
} TalvikDatabaseResult;

/* A grouper with no table set prepared yet; null when out of memory. It
 * lives, with the sets it prepares, as long as the process. */
TalvikDatabase* talvik_database_open(void);

/* Groups `request` (`length` bytes followed by a NUL) with the set named
 * `set_name` (null: the first) of those `setting` names, as CS_Process does,
 * or as CS_ProcessExplained when `explained`. */
TalvikDatabaseResult talvik_database_group(TalvikDatabase* database, const char* setting,
                                           const char* set_name, const char* request, size_t length,
                                           bool explained);

/* Groups the spell whose episodes' rows `rows` holds (a JSON array of objects,
 * `length` bytes) by the method `mode` (null or empty: each first row's
 * "Group"). */
TalvikDatabaseResult talvik_database_group_spell(TalvikDatabase* database, const char* setting,
                                                 const char* set_name, const char* mode,
                                                 const char* rows, size_t length);

/* What a price call names beside its request; a null text is as an empty
 * one. */
typedef struct TalvikPriceCall {
  const char* tables_setting;  /* the table sets, and */
  const char* tables_name;     /* the one to group with (null: the first) */
  const char* tariffs_setting; /* the tariff sets, and */
  const char* tariffs_name;    /* the one to price with (null: the first) */
  /* YYYY-MM-DD; null: the tariff set's single period */
  const char* activity_date;
  bool explained; /* each component with its inputs and arithmetic */
} TalvikPriceCall;

/* The "Price" member `talvik group --tariffs` gives the record `request`
 * (`length` bytes followed by a NUL) groups to: its JSON object. */
TalvikDatabaseResult talvik_database_price(TalvikDatabase* database, const TalvikPriceCall* call,
                                           const char* request, size_t length);

#ifdef __cplusplus
}
#endif

#endif /* TALVIK_DATABASE_DATABASE_API_H_ */
