// RequestDraft: a synthetic one-episode request the test generator builds
// up: the grouping method, the episode's items and lists, and the items it
// asks for beyond the method's own. It starts from the values the schema
// gives by default, so it holds no patient data, and is written as the JSON
// line a host passes to CS_Process.
#ifndef TALVIK_HOST_REPORT_REQUEST_DRAFT_H_
#define TALVIK_HOST_REPORT_REQUEST_DRAFT_H_

#include <map>
#include <string>
#include <vector>

#include "host/report/mode_inputs.h"

namespace talvik::host {

struct RequestDraft {
  std::string mode;
  std::map<std::string, std::string> items;
  std::map<std::string, std::vector<std::string>> lists;
  std::vector<std::string> extraItems;

  // The method's episode with the schema's defaults, and any single item
  // it requires by another method's default ("Age").
  static RequestDraft Defaults(const std::string& mode, const ModeInputs& inputs);

  // {"Group":...,"Spell":{"Id":id,"Episodes":[{"Id":"01",...}]}}.
  std::string text(const std::string& id) const;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_REQUEST_DRAFT_H_
