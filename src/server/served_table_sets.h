// ServedTableSets: the table sets talvik serve answers from, each under a
// name the page picks it by, the first one the default. It owns the sets and
// their gates; they are prepared before the server starts and live as long as
// it does.
#ifndef TALVIK_SERVER_SERVED_TABLE_SETS_H_
#define TALVIK_SERVER_SERVED_TABLE_SETS_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/tables/table_set.h"
#include "server/named_folder.h"
#include "server/table_set_gate.h"

namespace talvik::server {

// What --tables gives: a set's name and its directory ("" for the
// demonstration tables).
using TableSetChoice = NamedFolder;

// Each --tables as ParseNamedFolders reads it; no --tables at all is the
// demonstration tables, named "demo".
bool ParseTableSetChoices(const std::vector<std::string>& options,
                          std::vector<TableSetChoice>& choices, std::string& error);

class ServedTableSets {
 public:
  // Prepares the set through PrepareChecked; false, with `error` describing
  // what failed, when it is damaged (unless `allowDamaged`) or did not
  // prepare (it is not added then). `warning` tells of damage allowed.
  bool add(const TableSetChoice& choice, bool allowDamaged, std::string& error,
           std::string& warning);

  // The set of that name; the default for an empty name; null for a name no
  // set has.
  TableSetGate* find(std::string_view name);
  TableSetGate& first() { return *sets_.front().gate; }
  const std::string& firstName() const { return sets_.front().name; }
  // {"Tables":[{"Name":"demo"},...]}, the default first.
  std::string listing() const;
  // "demo, next": the names, the default first, for a message.
  std::string names() const;

 private:
  struct Served {
    std::string name;
    std::unique_ptr<host::TableSet> tables;
    std::unique_ptr<TableSetGate> gate;
  };
  std::vector<Served> sets_;
};

}  // namespace talvik::server

#endif  // TALVIK_SERVER_SERVED_TABLE_SETS_H_
