// The HTML page of `talvik report`, for whoever submits an extract: one
// self-contained page (no scripts, styles, fonts or images from elsewhere;
// charts as inline SVG, each with a name for screen readers) with per
// grouping method the records, spells and share grouped and the HRGs largest
// first, with their words; every error by field and message with its most
// frequent values; the findings to fix before submission, numbered, each
// with its severity; with a tariff set the stays against trim points and
// the money per HRG; beside a baseline each figure with the baseline's and
// the largest shifts first. Every count names its first spells and lines.
#ifndef TALVIK_HOST_REPORT_REPORT_PAGE_H_
#define TALVIK_HOST_REPORT_REPORT_PAGE_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/explain/code_descriptions.h"
#include "host/report/report_tally.h"

namespace talvik::host {

// The most frequent values an error or finding lists on the page.
inline constexpr size_t kValuesShown = 5;
// The HRGs a method's chart draws; its table lists them all.
inline constexpr size_t kChartedHRGs = 15;
// The stay histograms drawn, for the HRGs with the most spells.
inline constexpr size_t kHistogramsShown = 6;
// The shifts from the baseline listed, of each kind.
inline constexpr size_t kShiftsShown = 20;

struct ReportPageContext {
  std::string input;     // the input as named
  std::string baseline;  // the baseline's input; empty: none
  std::string tables;    // the table set, as named ("the demonstration tables")
  std::string date;      // of the run
  // The records are `talvik group` output: nothing was grouped, and no
  // findings about the input can be made.
  bool groupOutput = false;
  // The records (or the baseline's) are JSON responses, which do not name
  // their grouping method: each method shown is inferred from the members.
  bool methodsInferred = false;
  // With a tariff set: its name and how its money is written.
  std::string tariffs;
  std::string currency;
  int decimals = 2;
  const CodeDescriptions* words = nullptr;  // null: none
  // The run's first warnings and how many there were.
  std::vector<std::string> warnings;
  uint64_t warningCount = 0;
  // Where the CSV tables are, when they were asked for.
  std::string csvFolder;
};

void WriteReportPage(std::ostream& out, const ReportTally& tally, const ReportTally* baseline,
                     const ReportPageContext& context);

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_REPORT_PAGE_H_
