// StayCurve: what one admitted spell would be paid at each length of stay,
// everything else about it as it is: the chart of the grouping page. Each
// point is the record priced again by the same Pricer with its stay put at
// that many days, so the curve follows every rule the price does (short
// stay, days beyond the trim point, unbundled HRGs, the provider factor) and
// the page draws it without knowing any of them.
#ifndef TALVIK_SERVER_STAY_CURVE_H_
#define TALVIK_SERVER_STAY_CURVE_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "host/pricing/grouped_record.h"
#include "host/pricing/money.h"
#include "host/pricing/price_result.h"
#include "host/pricing/pricer.h"

namespace talvik::server {

struct StayCurvePoint {
  int64_t stay = 0;
  host::Money total;
};

struct StayCurve {
  int64_t stay = 0;                  // the record's own
  std::optional<int> trimDays;       // of the price row that priced it
  std::optional<int> shortStayDays;  // likewise
  // By stay, from 0 to a week past the trim point or the record's stay,
  // whichever is later: every day up to kDailyStays, then evenly spaced (the
  // price grows in a straight line there) with the trim point, the stay and
  // the last one among them. A stay that has no price is left out.
  std::vector<StayCurvePoint> points;
};

// The stays up to which every day is a point.
inline constexpr int64_t kDailyStays = 400;

// The curve of `record`, which `pricer` priced as `price`; none when its price
// does not hang on its stay: a record that is not an admitted spell, or one
// that has no price.
std::optional<StayCurve> PriceAgainstStay(const host::Pricer& pricer,
                                          const host::GroupedRecord& record,
                                          const host::PriceResult& price);

}  // namespace talvik::server

#endif  // TALVIK_SERVER_STAY_CURVE_H_
