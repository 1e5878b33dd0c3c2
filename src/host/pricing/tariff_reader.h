// Reading a tariff set's folder: the manifest, then each file it lists, every
// row checked on its own and against the rows before it. Every fault is
// collected with its file and line, so that `talvik tariffs check` can list
// them all in one run; what could be read is returned all the same.
#ifndef TALVIK_HOST_PRICING_TARIFF_READER_H_
#define TALVIK_HOST_PRICING_TARIFF_READER_H_

#include <string>
#include <vector>

#include "host/pricing/tariff_fault.h"
#include "host/pricing/tariff_rows.h"

namespace talvik::host {

// The contents of the set in `folder`; `faults` receives what is wrong with
// it, in file order. The contents are fit for pricing only when none was found.
TariffContents ReadTariffFolder(const std::string& folder, std::vector<TariffFault>& faults);

}  // namespace talvik::host

#endif  // TALVIK_HOST_PRICING_TARIFF_READER_H_
