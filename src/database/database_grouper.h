// DatabaseGrouper: what a database's grouping functions call. It reads the
// setting that names the table sets, finds the set a call names (the first
// when it names none), prepared once and kept (KeptTableSets), and groups a
// request, or a spell from its episodes' rows (SpellRequestWriter), with it.
// A record that cannot be grouped comes back as a response with errors; only
// a setting, a set name or a set that is wrong fails the call. It prices a
// request's record too, with a tariff set a second setting names, loaded once
// and kept (KeptTariffSets), as `talvik group --tariffs` prices it. A
// database process or connection keeps one; it serves one call at a time.
#ifndef TALVIK_DATABASE_DATABASE_GROUPER_H_
#define TALVIK_DATABASE_DATABASE_GROUPER_H_

#include <string>
#include <string_view>
#include <vector>

#include "database/kept_table_sets.h"
#include "database/kept_tariff_sets.h"
#include "database/named_folders.h"
#include "database/spell_request_writer.h"

namespace talvik::database {

class DatabaseGrouper {
 public:
  enum class Status {
    kGrouped,        // `text` is the response
    kBadSetting,     // the setting cannot be read
    kUnknownSet,     // the call names a set the setting does not
    kDamaged,        // the set's files are damaged
    kNotPrepared,    // the set did not prepare (missing files, inconsistent tables)
    kFaultyTariffs,  // the tariff set has faults (or cannot be read)
    kNoDate,         // no activity date, for a tariff set that prices several periods
  };
  // `text`: the response, or what went wrong (a first line, then indented
  // lines of detail, as DescribePreparation words them). NUL-terminated;
  // valid until the next call.
  struct Outcome {
    Status status;
    std::string_view text;
  };

  // Groups `request` (`length` bytes followed by a NUL) with the set named
  // `setName` (the first when empty) of those `setting` names.
  Outcome group(std::string_view setting, std::string_view setName, const char* request,
                size_t length, bool explained);
  // Groups the spell whose episodes' rows `rows` holds, a JSON array, by the
  // method `mode` (see SpellRequestWriter).
  Outcome groupSpell(std::string_view setting, std::string_view setName, std::string_view mode,
                     std::string_view rows);

  // What a price() call names beside its request: the table set to group with
  // and the tariff set to price with, each among those of its setting (the
  // first when the name is empty), the record's activity date (YYYY-MM-DD or
  // YYYYMMDD; empty: the tariff set's single period) and whether each
  // component comes with its inputs and arithmetic (--explain).
  struct PriceCall {
    std::string_view tablesSetting;
    std::string_view tablesName;
    std::string_view tariffsSetting;
    std::string_view tariffsName;
    std::string_view activityDate;
    bool explained = false;
  };
  // The "Price" member `talvik group --tariffs` gives the record `request`
  // (`length` bytes followed by a NUL) groups to: its JSON object, with the
  // reasons there is no price when none applies.
  Outcome price(const PriceCall& call, const char* request, size_t length);

 private:
  // The set named, prepared; null with `failure` set when there is none.
  TableSetGrouper* choose(std::string_view setting, std::string_view setName, Outcome& failure);
  // The tariff set the call names, loaded; null with `failure` set when
  // there is none, or the call gives no date the set can price on.
  TariffSetPricing* chooseTariffs(const PriceCall& call, Outcome& failure);
  Outcome fail(Status status, std::string message);

  NamedFolders sets_{"table set"};
  KeptTableSets kept_;
  NamedFolders tariffSets_{"tariff set"};
  KeptTariffSets keptTariffs_;
  SpellRequestWriter spellRequest_;
  std::string price_;  // the price, before it is made valid UTF-8
  std::string message_;
};

}  // namespace talvik::database

#endif  // TALVIK_DATABASE_DATABASE_GROUPER_H_
