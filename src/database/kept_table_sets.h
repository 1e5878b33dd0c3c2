// KeptTableSets: the table sets one database process or connection has
// prepared, by folder. Each is prepared on first use, as every command
// prepares (a damaged set is refused), and kept for the calls after; a set
// that does not prepare is not kept, so that a call after the folder was
// mended prepares it again.
#ifndef TALVIK_DATABASE_KEPT_TABLE_SETS_H_
#define TALVIK_DATABASE_KEPT_TABLE_SETS_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/table_set_grouper.h"
#include "host/tables/preparation_report.h"

namespace talvik::database {

class KeptTableSets {
 public:
  // The set in `directory` (with its trailing '/'); null, with `failure`
  // saying why (damaged or not prepared, and the message naming the folder
  // and its files), when it does not prepare.
  TableSetGrouper* find(const std::string& directory, host::CheckedPreparation& failure);
  // Lets go of every set whose folder is not among `directories`, so that a
  // setting changed often holds no more sets than it names.
  void keepOnly(const std::vector<std::string>& directories);
  size_t size() const { return sets_.size(); }

 private:
  std::map<std::string, std::unique_ptr<TableSetGrouper>, std::less<>> sets_;
};

}  // namespace talvik::database

#endif  // TALVIK_DATABASE_KEPT_TABLE_SETS_H_
