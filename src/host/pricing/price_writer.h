// Writing a PriceResult: as the JSON object a response carries as its "Price"
// member (amounts plain, "3000.00"), and as one line of text for people
// (amounts with thousands separated, "3,000.00").
//
//   {"Currency":"XTS","Setting":"non-elective","Date":"2021-04-01","Total":"4200.00",
//    "Components":[{"Kind":"base","HRG":"FF26B","Inputs":{"Setting":"non-elective",
//    "Base":"1200.00"},"Arithmetic":"base price of FF26B (non-elective) = 1,200.00",
//    "Amount":"1200.00"}, ...]}
//
// A record without a price has no "Total" but "Reasons", each
// {"Reason":"unpriced-hrg","Message":"..."}. Components priced without their
// inputs and arithmetic (PricingOptions::explained) are written without them;
// written with PriceDetail::kTotal, the price has no "Components" at all.
#ifndef TALVIK_HOST_PRICING_PRICE_WRITER_H_
#define TALVIK_HOST_PRICING_PRICE_WRITER_H_

#include <string>
#include <string_view>

#include "host/pricing/price_result.h"
#include "host/pricing/tariff_rows.h"

namespace talvik::host {

inline constexpr std::string_view kPriceMember = "Price";

// How much of a price its JSON gives: its terms and its total (or the
// reasons it has none) alone, or each of its components too.
enum class PriceDetail { kTotal, kComponents };

// The JSON object of `price`, its amounts written as `manifest` says.
std::string PriceJson(const PriceResult& price, const TariffManifest& manifest);
void AppendPriceJson(const PriceResult& price, const TariffManifest& manifest, std::string& out,
                     PriceDetail detail = PriceDetail::kComponents);
// The same in two parts: the price's terms, the object up to its total
// ({"Currency":...,"Setting":...,"Date":...,"Provider":...), which a writer
// of many prices may keep and write again for the next price of the same
// terms; and the rest of it.
void AppendPriceTerms(const PriceResult& price, const TariffManifest& manifest, std::string& out);
void AppendPriceAfterTerms(const PriceResult& price, const TariffManifest& manifest,
                           std::string& out, PriceDetail detail = PriceDetail::kComponents);

// "elective on 2021-04-01: base price of FF26B (elective) = 1,200.00; 2 days
// beyond ...; total 1,700.00 XTS", or "no price: <reasons>".
std::string PriceLine(const PriceResult& price, const TariffManifest& manifest);

// `response`, a JSON object as the grouper writes it, with the price as its
// last member, "Price". False, and `response` unchanged, when it does not end
// in an object's closing brace.
bool AddPriceMember(std::string& response, const PriceResult& price,
                    const TariffManifest& manifest);

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_PRICE_WRITER_H_
