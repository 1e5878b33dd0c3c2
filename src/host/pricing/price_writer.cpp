/*
 * Turns a priced record into a JSON object appended to the caller's string, or into one line of
 * text for people. The JSON is built in two steps that share nothing but that string: the first
 * opens the object and writes the terms, the second adds the total or the reasons, then the
 * components, and closes it. The tariff's manifest supplies the currency and the number of
 * decimals. Splicing a price into a finished response runs the same two steps at the place of the
 * response's closing brace.
 */
#include "host/pricing/price_writer.h"

#include "host/pricing/json_text.h"

namespace talvik::host {
namespace {

// `,"name":` before every member but the first of its object; the names are
// this file's own literals and need no escaping.
void Name(std::string& out, std::string_view name, bool first = false) {
  if (!first) out += ',';
  out += '"';
  out += name;
  out += "\":";
}

void Member(std::string& out, std::string_view name, std::string_view value, bool first = false) {
  Name(out, name, first);
  AppendJsonString(out, value);
}

}  // namespace

void AppendPriceJson(const PriceResult& price, const TariffManifest& manifest, std::string& out,
                     PriceDetail detail) {
  AppendPriceTerms(price, manifest, out);
  AppendPriceAfterTerms(price, manifest, out, detail);
}

// Leaves the object open, so the output is not valid JSON until AppendPriceAfterTerms has run on
// the same string. Currency is written unconditionally, which lets each later member start with a
// comma without checking what came before it.
void AppendPriceTerms(const PriceResult& price, const TariffManifest& manifest, std::string& out) {
  // Each name is written with the punctuation around it in one piece: this
  // runs once for every record a command prices.
  out += "{\"Currency\":";
  AppendJsonString(out, manifest.currency);
  if (!price.setting.empty()) {
    out += ",\"Setting\":";
    AppendJsonString(out, price.setting);
  }
  if (!price.date.empty()) {
    out += ",\"Date\":";
    AppendJsonString(out, price.date);
  }
  if (!price.provider.empty()) {
    out += ",\"Provider\":";
    AppendJsonString(out, price.provider);
  }
}

void AppendPriceAfterTerms(const PriceResult& price, const TariffManifest& manifest,
                           std::string& out, PriceDetail detail) {
  if (price.total) {
    out += ",\"Total\":\"";
    price.total->appendPlain(out, manifest.decimals);
    out += '"';
  }
  if (!price.problems.empty()) {
    out += ",\"Reasons\":[";
    for (size_t i = 0; i < price.problems.size(); ++i) {
      out += i > 0 ? ",{\"Reason\":" : "{\"Reason\":";
      AppendJsonString(out, NoPriceReasonName(price.problems[i].reason));
      out += ",\"Message\":";
      AppendJsonString(out, price.problems[i].message);
      out += '}';
    }
    out += ']';
  }
  // Without components the object ends here; the other path closes it after the component array.
  if (detail == PriceDetail::kTotal) {
    out += '}';
    return;
  }
  out += ",\"Components\":[";
  for (size_t i = 0; i < price.components.size(); ++i) {
    const PriceComponent& component = price.components[i];
    out += i > 0 ? ",{\"Kind\":" : "{\"Kind\":";
    AppendJsonString(out, PriceComponentKindName(component.kind));
    if (!component.hrg.empty()) {
      out += ",\"HRG\":";
      AppendJsonString(out, component.hrg);
    }
    if (!component.inputs.empty()) {
      out += ",\"Inputs\":{";
      for (size_t n = 0; n < component.inputs.size(); ++n) {
        Member(out, component.inputs[n].first, component.inputs[n].second, n == 0);
      }
      out += '}';
    }
    if (!component.arithmetic.empty()) {
      out += ",\"Arithmetic\":";
      AppendJsonString(out, component.arithmetic);
    }
    out += ",\"Amount\":\"";
    component.amount.appendPlain(out, manifest.decimals);
    out += "\"}";
  }
  out += "]}";
}

std::string PriceJson(const PriceResult& price, const TariffManifest& manifest) {
  std::string out;
  AppendPriceJson(price, manifest, out);
  return out;
}

std::string PriceLine(const PriceResult& price, const TariffManifest& manifest) {
  std::string line;
  // A line without a total joins the messages alone, as in "no price: the spell has no HRG; the
  // record has no ...".
  if (!price.total) {
    line = "no price: ";
    for (size_t i = 0; i < price.problems.size(); ++i) {
      if (i > 0) line += "; ";
      line += price.problems[i].message;
    }
    return line;
  }
  line = price.setting + " on " + price.date + ": ";
  for (const PriceComponent& component : price.components) {
    // Components priced without explanation have no arithmetic, so kind, HRG and amount stand in:
    // "base FF26B 1,200.00". An empty HRG leaves a single space between kind and amount.
    if (component.arithmetic.empty()) {
      line += PriceComponentKindName(component.kind);
      line += component.hrg.empty() ? " " : " " + component.hrg + " ";
      component.amount.appendGrouped(line, manifest.decimals);
    } else {
      line += component.arithmetic;
    }
    line += "; ";
  }
  line += "total ";
  price.total->appendGrouped(line, manifest.decimals);
  line += " " + manifest.currency;
  return line;
}

bool AddPriceMember(std::string& response, const PriceResult& price,
                    const TariffManifest& manifest) {
  constexpr std::string_view kBlanks = " \t\r\n";
  // In `{"a":1}` followed by a newline, `close` is 6 and `before` is 5, a digit, so the new member
  // gets a comma. In `{ }` the character before the brace is the opening one, so it gets none.
  const size_t close = response.find_last_not_of(kBlanks);
  if (close == std::string::npos || close == 0 || response[close] != '}') return false;
  const size_t before = response.find_last_not_of(kBlanks, close - 1);
  if (before == std::string::npos) return false;
  // The brace and any blanks after it are kept before the resize cuts them off, then put back
  // behind the price. All checks that can fail come earlier, which keeps `response` unchanged on
  // false.
  const std::string tail = response.substr(close);
  response.resize(close);
  Name(response, kPriceMember, response[before] == '{');
  AppendPriceJson(price, manifest, response);
  response += tail;
  return true;
}

}  // namespace talvik::host
