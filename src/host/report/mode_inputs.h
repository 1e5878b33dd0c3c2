// ModeInputs: what each grouping method reads of an episode, from the schema
// document: the items it takes, which of them are lists of codes (the schema
// marks them "uppercase": the grouper reads them in capitals) and which are
// dates (marked "date", or named as one, "CC_Start_Date"). The report checks
// a request's items against them.
#ifndef TALVIK_HOST_REPORT_MODE_INPUTS_H_
#define TALVIK_HOST_REPORT_MODE_INPUTS_H_

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace talvik::host {

struct EpisodeInputs {
  std::set<std::string, std::less<>> items;
  std::set<std::string, std::less<>> codeLists;
  std::set<std::string, std::less<>> dates;
};

class ModeInputs {
 public:
  // From a schema document as the plug-in writes it; false when it is not one.
  bool parse(std::string_view schema);

  // The method's inputs; null for a method the schema does not have.
  const EpisodeInputs* find(std::string_view mode) const;

 private:
  std::map<std::string, EpisodeInputs, std::less<>> modes_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_MODE_INPUTS_H_
