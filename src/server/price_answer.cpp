/*
 * Writes the JSON answer by appending to one string, leaving the price object to AppendPriceJson
 * and adding the stay curve only when there is one.
 */
#include "server/price_answer.h"

#include "host/pricing/json_text.h"
#include "host/pricing/price_writer.h"

namespace talvik::server {

namespace {

// Begins with a comma, so a member must already stand before it in the object; `name` is written
// without escaping.
void AppendDays(std::string& out, std::string_view name, int64_t days) {
  out += ",\"";
  out += name;
  out += "\":";
  out += std::to_string(days);
}

}  // namespace

std::string PriceAnswer(const ServedTariffSet& set, const host::PriceResult& price,
                        const std::optional<StayCurve>& curve) {
  const host::TariffManifest& manifest = set.tariffs->manifest();
  std::string out = "{\"Tariffs\":";
  host::AppendJsonString(out, set.name);
  out += ",\"Title\":";
  host::AppendJsonString(out, manifest.name);
  out += ",\"Price\":";
  host::AppendPriceJson(price, manifest, out);
  if (curve) {
    out += ",\"Stays\":{\"Stay\":" + std::to_string(curve->stay);
    if (curve->trimDays) AppendDays(out, "TrimDays", *curve->trimDays);
    if (curve->shortStayDays) AppendDays(out, "ShortStayDays", *curve->shortStayDays);
    out += ",\"Points\":[";
    for (size_t i = 0; i < curve->points.size(); ++i) {
      out += i == 0 ? "{\"Stay\":" : ",{\"Stay\":";
      out += std::to_string(curve->points[i].stay);
      // Totals are quoted so that a JSON reader keeps their digits as written, with the manifest's
      // number of decimals, instead of making them floating point.
      out += ",\"Total\":\"";
      curve->points[i].total.appendPlain(out, manifest.decimals);
      out += "\"}";
    }
    out += "]}";
  }
  out += '}';
  return out;
}

}  // namespace talvik::server
