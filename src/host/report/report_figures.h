// The figures of a report in the order people read them, for the page and
// the CSV tables alike: the grouping methods, each method's HRGs largest
// first, the errors most frequent first, the findings numbered (the most
// severe first, then the most frequent), the stays, the money and, beside a
// baseline, the largest shifts in HRG shares and error rates first.
#ifndef TALVIK_HOST_REPORT_REPORT_FIGURES_H_
#define TALVIK_HOST_REPORT_REPORT_FIGURES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/report/report_tally.h"

namespace talvik::host {

struct MethodRow {
  std::string mode;
  ModeCounts counts;
  std::optional<ModeCounts> baseline;  // with a baseline
};

struct HRGRow {
  const std::string* mode;
  const std::string* hrg;
  uint64_t count = 0;
  double share = 0;  // of the method's HRG units
  const SpellExamples* examples;
  std::optional<uint64_t> baselineCount;
  std::optional<double> baselineShare;
};

struct ErrorRow {
  const ErrorKey* key;
  const ErrorFigure* figure;
  double rate = 0;  // of the method's spells that have it
  std::optional<double> baselineRate;
};

struct NumberedFinding {
  int number = 0;
  Severity severity = Severity::kForInformation;
  const FindingKey* key;
  const FindingFigure* figure;
  std::optional<uint64_t> baselineCount;
};

struct StayRow {
  const StayKey* key;
  const StayFigure* figure;
};

struct MoneyRow {
  const std::string* mode;
  const std::string* hrg;
  const MoneyFigure* figure;
  Money total;  // core, excess and unbundled
};

// A figure beside the baseline's, and what moved.
struct Shift {
  std::string mode;
  std::string what;  // an HRG, or an error's field and message
  double baseline = 0;
  double now = 0;
};

std::vector<MethodRow> MethodRows(const ReportTally& tally, const ReportTally* baseline);
std::vector<HRGRow> HRGRows(const ReportTally& tally, const ReportTally* baseline);
std::vector<ErrorRow> ErrorRows(const ReportTally& tally, const ReportTally* baseline);
std::vector<NumberedFinding> NumberedFindings(const ReportTally& tally,
                                              const ReportTally* baseline);
std::vector<StayRow> StayRows(const ReportTally& tally);
std::vector<MoneyRow> MoneyRows(const ReportTally& tally);
// HRG shares and error rates of spells, the largest moves first; figures
// that neither side has are left out.
std::vector<Shift> HRGShareShifts(const ReportTally& tally, const ReportTally& baseline);
std::vector<Shift> ErrorRateShifts(const ReportTally& tally, const ReportTally& baseline);

// `part` of `whole`, 0 when the whole is 0.
double ShareOf(uint64_t part, uint64_t whole);

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_REPORT_FIGURES_H_
