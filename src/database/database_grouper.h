// DatabaseGrouper: what a database's grouping functions call. It reads the
// setting that names the table sets, finds the set a call names (the first
// when it names none), prepared once and kept (KeptTableSets), and groups a
// request, or a spell from its episodes' rows (SpellRequestWriter), with it.
// A record that cannot be grouped comes back as a response with errors; only
// a setting, a set name or a set that is wrong fails the call. A database
// process or connection keeps one; it serves one call at a time.
#ifndef TALVIK_DATABASE_DATABASE_GROUPER_H_
#define TALVIK_DATABASE_DATABASE_GROUPER_H_

#include <string>
#include <string_view>
#include <vector>

#include "database/kept_table_sets.h"
#include "database/spell_request_writer.h"
#include "database/table_set_setting.h"

namespace talvik::database {

class DatabaseGrouper {
 public:
  enum class Status {
    kGrouped,      // `text` is the response
    kBadSetting,   // the setting cannot be read
    kUnknownSet,   // the call names a set the setting does not
    kDamaged,      // the set's files are damaged
    kNotPrepared,  // the set did not prepare (missing files, inconsistent tables)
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

 private:
  // The set named, prepared; null with `failure` set when there is none.
  TableSetGrouper* choose(std::string_view setting, std::string_view setName, Outcome& failure);
  Outcome fail(Status status, std::string message);

  std::string setting_;  // the setting sets_ were read from
  std::vector<NamedTableSet> sets_;
  std::string settingError_;
  KeptTableSets kept_;
  SpellRequestWriter spellRequest_;
  std::string message_;
};

}  // namespace talvik::database

#endif  // TALVIK_DATABASE_DATABASE_GROUPER_H_
