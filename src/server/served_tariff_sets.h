// ServedTariffSets: the tariff sets talvik serve prices with, each under a
// name the page picks it by, in the order given. Each set is loaded and
// checked before the server starts (a set with a fault is never served) and
// prices with its own Pricer, which the connection threads share: pricing a
// record that has been read changes nothing in it.
#ifndef TALVIK_SERVER_SERVED_TARIFF_SETS_H_
#define TALVIK_SERVER_SERVED_TARIFF_SETS_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/pricing/pricer.h"
#include "host/pricing/tariff_set.h"

namespace talvik::server {

struct ServedTariffSet {
  std::string name;
  std::unique_ptr<host::TariffSet> tariffs;
  host::PricingOptions options;
  std::unique_ptr<host::Pricer> pricer;  // of `tariffs` with `options`
};

class ServedTariffSets {
 public:
  void add(std::string name, std::unique_ptr<host::TariffSet> tariffs,
           const host::PricingOptions& options);

  // The set of that name; null for a name no set has.
  const ServedTariffSet* find(std::string_view name) const;
  bool empty() const { return sets_.empty(); }
  // {"Tariffs":[{"Name":"demo","Title":"...","Currency":"XTS"},...]}, in the
  // order given; the title is the manifest's name of the set.
  std::string listing() const;
  // "demo, next": the names, for a message.
  std::string names() const;

 private:
  std::vector<std::unique_ptr<ServedTariffSet>> sets_;
};

}  // namespace talvik::server

#endif  // TALVIK_SERVER_SERVED_TARIFF_SETS_H_
