// The answer of POST /api/price: the tariff set that priced the record, its
// price as `talvik group --tariffs --explain` writes it, and for an admitted
// spell the price against the length of stay (StayCurve):
//
//   {"Tariffs":"demo","Title":"Talvik demonstration tariffs 2021/22",
//    "Price":{"Currency":"XTS","Setting":"non-elective",...,"Total":"4108.95",
//             "Components":[...]},
//    "Stays":{"Stay":14,"TrimDays":10,"ShortStayDays":1,
//             "Points":[{"Stay":0,"Total":"1511.10"},...]}}
//
// "Stays" is left out when the price does not hang on the stay, and so are
// "TrimDays" and "ShortStayDays" when the row has none.
#ifndef TALVIK_SERVER_PRICE_ANSWER_H_
#define TALVIK_SERVER_PRICE_ANSWER_H_

#include <optional>
#include <string>

#include "host/pricing/price_result.h"
#include "server/served_tariff_sets.h"
#include "server/stay_curve.h"

namespace talvik::server {

std::string PriceAnswer(const ServedTariffSet& set, const host::PriceResult& price,
                        const std::optional<StayCurve>& curve);

}  // namespace talvik::server

#endif  // TALVIK_SERVER_PRICE_ANSWER_H_
