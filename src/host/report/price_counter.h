// PriceCounter: prices each grouped spell with a tariff set and counts what
// it was paid per HRG, what its days beyond the trim point brought, where an
// admitted spell's stay lies against its price row (a short stay, within the
// trim point or beyond it) and, for a spell without a price, every reason.
#ifndef TALVIK_HOST_REPORT_PRICE_COUNTER_H_
#define TALVIK_HOST_REPORT_PRICE_COUNTER_H_

#include <string_view>
#include <utility>
#include <vector>

#include "host/pricing/price_result.h"
#include "host/pricing/pricer.h"
#include "host/pricing/tariff_set.h"
#include "host/report/report_tally.h"
#include "host/report/reported_spell.h"
#include "host/report/spell_index.h"

namespace talvik::host {

class PriceCounter {
 public:
  // `tariffs` must outlive the counter.
  explicit PriceCounter(const TariffSet& tariffs);

  // A spell with its request (one the report grouped).
  void count(const ReportedSpell& spell, ReportTally& tally, SpellIndex& index);
  // The same from the texts alone, for a spell counted from its outline:
  // `stay` is the response's stay item (empty when it has none), `line` the
  // line the spell begins on.
  void count(std::string_view mode, std::string_view id, std::string_view request,
             std::string_view response, std::string_view stay, uint64_t line, ReportTally& tally,
             SpellIndex& index);

 private:
  void countStay(std::string_view mode, std::string_view id, std::string_view stayText,
                 uint64_t line, ReportTally& tally, SpellIndex& index);

  const TariffSet& tariffs_;
  Pricer pricer_;
  PriceResult result_;
  // The spell's, per HRG (named in result_): storage reused from spell to spell.
  std::vector<std::pair<std::string_view, MoneyFigure>> paid_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_PRICE_COUNTER_H_
