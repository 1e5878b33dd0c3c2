// NamedFolders: the sets one setting of a database names (the table sets of
// talvik.tables, the tariff sets of talvik.tariffs), read again only when
// the setting's text changes, and the set a call names found among them.
#ifndef TALVIK_DATABASE_NAMED_FOLDERS_H_
#define TALVIK_DATABASE_NAMED_FOLDERS_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/table_set_setting.h"

namespace talvik::database {

class NamedFolders {
 public:
  // `kind` names the sets in messages: "table set", "tariff set".
  explicit NamedFolders(std::string kind) : kind_(std::move(kind)) {}

  enum class Choice { kFound, kBadSetting, kUnknownName };
  // The set named `name` (the first when empty) of those `setting` names; null
  // with `problem` set ("the table sets setting ...", "no table set is named
  // ...") when the setting cannot be read or names no such set. `reread`:
  // the setting differs from the one read last, whose sets may be let go of.
  const NamedTableSet* choose(std::string_view setting, std::string_view name, Choice& choice,
                              std::string& problem, bool& reread);
  // The folders of every set the setting read last names.
  std::vector<std::string> directories() const;

 private:
  const std::string kind_;
  std::string setting_;  // the setting sets_ were read from
  bool read_ = false;
  std::vector<NamedTableSet> sets_;
  std::string error_;
};

}  // namespace talvik::database

#endif  // TALVIK_DATABASE_NAMED_FOLDERS_H_
