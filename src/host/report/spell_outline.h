// What a report counts of most spells, read from their texts in one pass
// each without building them: of the response, the spell's Id, its HRG and
// each episode's, and whether the spell or an episode has errors; of the
// request, whether it gives anything a finding could be about (an item its
// method does not read, a code with a dot or small letters, a date not
// written as CCYYMMDD). Only a spell with errors or such an item is read
// whole (ReportedSpell), which keeps a report of a clean extract close to the
// cost of grouping it.
#ifndef TALVIK_HOST_REPORT_SPELL_OUTLINE_H_
#define TALVIK_HOST_REPORT_SPELL_OUTLINE_H_

#include <string>
#include <string_view>
#include <vector>

#include "host/report/mode_inputs.h"

namespace talvik::host {

struct ResponseOutline {
  std::string id;
  std::string hrg;  // the spell's; empty when it has none
  std::vector<std::string> episodeHrgs;
  bool errors = false;

  void clear() {
    id.clear();
    hrg.clear();
    episodeHrgs.clear();
    errors = false;
  }
};

// False when `response` is not a JSON object.
bool ReadResponseOutline(std::string_view response, ResponseOutline& outline);

// Whether the request may hold a finding for a method that reads `inputs`;
// `fromCsv` as for FindingDetector. True for a text that is no request.
bool MayHoldFindings(std::string_view request, const EpisodeInputs& inputs, bool fromCsv);

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_SPELL_OUTLINE_H_
