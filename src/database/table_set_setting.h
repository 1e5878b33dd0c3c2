// The table sets a database groups with, as one setting names them (in
// PostgreSQL the setting talvik.tables, in SQLite talvik_tables()): a list
// of NAME=DIR separated by commas, or a bare DIR, named after its last
// folder. The first set is the one a call that names none groups with. The
// tariff sets a database prices with are named alike (talvik.tariffs).
#ifndef TALVIK_DATABASE_TABLE_SET_SETTING_H_
#define TALVIK_DATABASE_TABLE_SET_SETTING_H_

#include <string>
#include <string_view>
#include <vector>

namespace talvik::database {

struct NamedTableSet {
  std::string name;
  std::string directory;  // with its trailing '/', as CS_Prepare takes it
};

// False, with `error` set, for a setting that names no set, an entry with no
// folder, a name of other than letters, digits, '-', '_' and '.' (the names
// talvik serve takes), or a name given twice. Blanks around an entry are
// dropped; a '/' before the '=' makes it part of a folder, not a name.
bool ParseTableSetSetting(std::string_view setting, std::vector<NamedTableSet>& sets,
                          std::string& error);
// The same for a setting of sets of another `kind` ("tariff set"), which
// the messages name.
bool ParseNamedFolderSetting(std::string_view setting, std::string_view kind,
                             std::vector<NamedTableSet>& sets, std::string& error);

// "demo, next" for messages.
std::string TableSetNames(const std::vector<NamedTableSet>& sets);

}  // namespace talvik::database

#endif  // TALVIK_DATABASE_TABLE_SET_SETTING_H_
