// What a report counts of most spells, read from their texts in one pass
// each without building them: of the response, the spell's Id, its HRG (and
// stay, which its price is set against) and each episode's, and the errors
// of the spell and of each episode; of the request, whether it gives
// anything a finding could be about (an item its method does not read, a
// code with a dot or small letters, a date not written as CCYYMMDD). Only a
// spell with such an item (or an episode Id the grouper refused) is read
// whole (ReportedSpell), which keeps a report close to the cost of grouping.
#ifndef TALVIK_HOST_REPORT_SPELL_OUTLINE_H_
#define TALVIK_HOST_REPORT_SPELL_OUTLINE_H_

#include <string>
#include <string_view>
#include <vector>

#include "host/report/mode_inputs.h"

namespace talvik::host {

struct OutlinedError {
  int episode = -1;  // from 0; -1: the spell's
  std::string field;
  std::string message;
  std::string value;
};

struct ResponseOutline {
  std::string id;
  std::string hrg;   // the spell's; empty when it has none
  std::string stay;  // the spell's stay item (admitted care), for pricing; empty when none
  std::vector<std::string> episodeHrgs;
  std::vector<OutlinedError> errors;  // the spell's, then each episode's
  std::string text;                   // the response read in place: storage reused

  void clear() {
    id.clear();
    hrg.clear();
    stay.clear();
    episodeHrgs.clear();
    errors.clear();
  }
};

// False when `response` is not a JSON object.
bool ReadResponseOutline(std::string_view response, ResponseOutline& outline);

// Whether the request may hold a finding for a method that reads `inputs`;
// `fromCsv` as for FindingDetector. True for a text that is no request.
// `scratch` is storage to read in, reused from call to call.
bool MayHoldFindings(std::string_view request, const EpisodeInputs& inputs, bool fromCsv,
                     std::string& scratch);

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_SPELL_OUTLINE_H_
