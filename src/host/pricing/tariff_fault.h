// TariffFault: one thing wrong with a tariff set, in the file and on the line
// where it is, so that it can be mended there. A set with any fault is not
// used for pricing.
#ifndef TALVIK_HOST_PRICING_TARIFF_FAULT_H_
#define TALVIK_HOST_PRICING_TARIFF_FAULT_H_

#include <cstddef>
#include <string>

namespace talvik::host {

struct TariffFault {
  std::string file;  // the path of the file, or of the folder
  size_t line = 0;   // from 1; 0 when the fault is the file's as a whole
  std::string reason;

  // "tariffs/demo/prices.csv:12: the base price is negative".
  std::string text() const {
    return line == 0 ? file + ": " + reason : file + ":" + std::to_string(line) + ": " + reason;
  }
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_TARIFF_FAULT_H_
