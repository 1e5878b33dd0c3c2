// ModeCatalog: the grouping methods a prepared table set answers to and the
// items each returns, read from its schema document.
#ifndef TALVIK_HOST_TABLES_MODE_CATALOG_H_
#define TALVIK_HOST_TABLES_MODE_CATALOG_H_

#include <string>
#include <string_view>
#include <vector>

namespace talvik::host {

struct ModeFields {
  std::string name;
  // The mode's output items at spell and episode level, without the fixed
  // "Id" and "Errors" entries.
  std::vector<std::string> spellOutput;
  std::vector<std::string> episodeOutput;
  // The episode items it reads, without "Id": some of them it returns too.
  std::vector<std::string> episodeInput;
  // The most episodes the mode expects in one spell ("MaxEpisodes").
  int maxEpisodes = 0;
};

class ModeCatalog {
 public:
  // From a schema document as the plug-in writes it; false when it is not one.
  bool parse(std::string_view schema);

  const ModeFields* find(std::string_view name) const;
  const std::vector<ModeFields>& modes() const { return modes_; }
  // "ACC, APC, ..." for messages.
  std::string names() const;

 private:
  std::vector<ModeFields> modes_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_TABLES_MODE_CATALOG_H_
