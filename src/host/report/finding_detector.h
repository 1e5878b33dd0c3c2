// FindingDetector: finds in one grouped spell what its extract could do
// better, from the request it was grouped from and the response: codes
// written with a dot or in small letters, dates not written as CCYYMMDD, data
// items its method does not read, and episode Ids the grouper refused that it
// accepts with a leading zero (tried on the grouper itself, once per Id
// value). What Talvik did with each is read from the response: an error that
// names the item, or the days a critical care period was counted as.
#ifndef TALVIK_HOST_REPORT_FINDING_DETECTOR_H_
#define TALVIK_HOST_REPORT_FINDING_DETECTOR_H_

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "host/report/mode_inputs.h"
#include "host/report/report_tally.h"
#include "host/report/reported_spell.h"
#include "host/report/spell_index.h"
#include "host/tables/response_buffer.h"
#include "talvik/talvik.h"

namespace talvik::host {

class FindingDetector {
 public:
  // `grouper`, when given, is asked whether a refused episode Id would pass
  // with a leading zero; it must outlive the detector. `fromCsv`: the
  // requests are made from CSV rows, whose columns that are no data item are
  // found as columns, not again as items of every request.
  FindingDetector(const ModeInputs& inputs, IProcessor* grouper, bool fromCsv);

  // Counts the spell's findings in `tally` and names the spell in `index`.
  void inspect(const ReportedSpell& spell, ReportTally& tally, SpellIndex& index);

  // Ids tried at most, so that memory stays bounded.
  static constexpr size_t kIdsTried = 256;

 private:
  // A finding of the spell; counted once per spell in its spells.
  void found(const ReportedSpell& spell, FindingKey key, std::string_view value, uint64_t line,
             ReportTally& tally, SpellIndex& index);
  // Whether the grouper accepts episode `episode` of the spell's request with
  // the Id `padded`.
  bool acceptsId(const ReportedSpell& spell, size_t episode, const std::string& padded);

  const ModeInputs& inputs_;
  const bool fromCsv_;
  std::unique_ptr<ResponseBuffer> grouper_;
  std::map<std::pair<std::string, std::string>, bool> triedIds_;
  std::vector<FindingKey> spellFindings_;  // those of the spell being inspected
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_FINDING_DETECTOR_H_
