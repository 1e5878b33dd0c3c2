// SpellCounter: counts one spell into a report's tally: its HRGs, every error
// of the spell and of its episodes by field and message with the value it
// names, its findings and, with a tariff set, its price; and names it in the
// spell index under each count.
#ifndef TALVIK_HOST_REPORT_SPELL_COUNTER_H_
#define TALVIK_HOST_REPORT_SPELL_COUNTER_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/pricing/tariff_set.h"
#include "host/report/finding_detector.h"
#include "host/report/mode_inputs.h"
#include "host/report/price_counter.h"
#include "host/report/report_tally.h"
#include "host/report/reported_spell.h"
#include "host/report/spell_index.h"
#include "host/report/spell_outline.h"

namespace talvik::host {

// The HRG counted for a record that has none (one not grouped at all).
inline constexpr std::string_view kNoHrgName = "(none)";

// An error's message as the report counts it: the grouper's own as it is; the
// "INPUT" errors of records that could not be read without what differs from
// record to record (their line and character numbers, the spell's key).
std::string CountedMessage(std::string_view field, std::string_view message);

class SpellCounter {
 public:
  // `grouper` and `fromCsv`: see FindingDetector; `tariffs` null: nothing is
  // priced. Both must outlive the counter.
  SpellCounter(const ModeInputs& inputs, IProcessor* grouper, bool fromCsv,
               const TariffSet* tariffs);

  // `continues`: the spell is a further record of the spell counted last (a
  // CSV spell's rows that were not grouped, each an error record): only its
  // errors are counted, each once for the spell.
  void count(const ReportedSpell& spell, ReportTally& tally, SpellIndex& index,
             bool continues = false);
  // A spell of method `mode` known to have nothing a finding is about, from
  // the outline of its response.
  // With a tariff set, the spell is priced from `request` and the `response`
  // the outline was read from.
  void count(std::string_view mode, std::string_view request, std::string_view response,
             const ResponseOutline& outline, const std::vector<uint64_t>& lines, ReportTally& tally,
             SpellIndex& index);

 private:
  // The spell's HRG when the method gives it one, else each episode's.
  void countHrgs(std::string_view mode, std::string_view spell, std::string_view spellHrg,
                 const std::vector<std::string_view>& episodeHrgs,
                 const std::vector<uint64_t>& lines, ReportTally& tally, SpellIndex& index);
  void countError(std::string_view mode, std::string_view spell, std::string_view field,
                  std::string_view message, std::string_view value, uint64_t line,
                  ReportTally& tally, SpellIndex& index);
  void countErrors(const ReportedSpell& spell, const rapidjson::Value& record, uint64_t line,
                   ReportTally& tally, SpellIndex& index);

  FindingDetector findings_;
  std::unique_ptr<PriceCounter> prices_;
  std::vector<ErrorKey> spellErrors_;  // those of the spell being counted
  std::vector<std::string_view> episodeHrgs_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_SPELL_COUNTER_H_
