// The tables of `talvik report` as CSV files in one folder, the same rows as
// the page in the same order: methods.csv, hrgs.csv, errors.csv,
// findings.csv, with a tariff set stays.csv, money.csv and unpriced.csv, and
// beside a baseline shifts.csv. Their Method, Key and Detail columns name a
// count as the spell index (spells.csv) does, which lists every spell
// behind every count.
#ifndef TALVIK_HOST_REPORT_REPORT_CSV_H_
#define TALVIK_HOST_REPORT_REPORT_CSV_H_

#include <string>

#include "host/report/report_page.h"
#include "host/report/report_tally.h"

namespace talvik::host {

// The spell index's file in the folder.
inline constexpr std::string_view kSpellIndexFile = "spells.csv";

// Writes the files into `folder`, which exists; false, with `error` set,
// when one cannot be written.
bool WriteReportCsv(const std::string& folder, const ReportTally& tally,
                    const ReportTally* baseline, const ReportPageContext& context,
                    std::string& error);

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_REPORT_CSV_H_
