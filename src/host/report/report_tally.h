// ReportTally: everything `talvik report` counts over an input, kept as
// counts with a bounded number of example spells and values per count, so
// that its memory does not grow with the input: per grouping method the
// records, spells and HRGs (the spell's, else each episode's); every error by
// method, field and message; the findings; and with a tariff set the stays
// against trim points and the money per HRG. Workers tally their batches and
// the command sums the tallies in input order through the text form, so that
// the examples kept are the first of the whole input.
#ifndef TALVIK_HOST_REPORT_REPORT_TALLY_H_
#define TALVIK_HOST_REPORT_REPORT_TALLY_H_

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "host/batch/group_stats.h"
#include "host/pricing/money.h"
#include "host/report/finding.h"
#include "host/report/spell_examples.h"
#include "host/report/value_counts.h"

namespace talvik::host {

// A grouping method's HRG: counted once per spell when the method gives the
// spell one (APC), else once per episode.
struct HRGFigure {
  uint64_t count = 0;
  SpellExamples examples;

  bool operator==(const HRGFigure&) const = default;
};

struct ErrorKey {
  std::string mode;
  std::string field;
  std::string message;

  auto operator<=>(const ErrorKey&) const = default;
};

struct ErrorFigure {
  uint64_t count = 0;   // times the error was given
  uint64_t spells = 0;  // spells it was given in
  ValueCounts values;   // the values it names
  SpellExamples examples;
};

struct FindingFigure {
  uint64_t count = 0;  // values found
  uint64_t spells = 0;
  ValueCounts values;
  SpellExamples examples;
};

// Where an admitted spell's stay lies against its price row.
enum class StayBand { kShort, kWithin, kBeyond };
inline constexpr size_t kStayBands = 3;
// "short", "within", "beyond".
std::string_view StayBandName(StayBand band);

struct StayKey {
  std::string hrg;
  std::string setting;
  int trimDays = -1;  // -1: the row has none
  int shortStayDays = -1;

  auto operator<=>(const StayKey&) const = default;
};

struct StayFigure {
  // The last bin counts every stay of kStayBins - 1 days or more.
  static constexpr size_t kStayBins = 61;

  std::array<uint64_t, kStayBands> bands{};
  std::array<SpellExamples, kStayBands> examples;
  std::array<uint64_t, kStayBins> days{};

  uint64_t total() const { return bands[0] + bands[1] + bands[2]; }
};

// What a tariff set paid an HRG: its core price (base or short stay), the
// days beyond its trim point and its unbundled units, and the spells paid it.
struct MoneyFigure {
  Money core;
  Money excess;
  Money unbundled;
  uint64_t components = 0;
  uint64_t spells = 0;
  SpellExamples examples;
};

struct UnpricedFigure {
  uint64_t count = 0;
  SpellExamples examples;
};

struct PaidTotals {
  uint64_t priced = 0;
  Money total;            // the records' totals, provider factors included
  Money excess;           // paid for days beyond trim points
  Money providerFactors;  // what the factors added or took
};

class ReportTally {
 public:
  using HRGKey = std::pair<std::string, std::string>;       // method, HRG
  using UnpricedKey = std::pair<std::string, std::string>;  // method, reason name

  GroupStats& stats() { return stats_; }
  const GroupStats& stats() const { return stats_; }

  void countHrg(std::string_view mode, std::string_view hrg, std::string_view spell, uint64_t line);
  // An error of a spell; `firstInSpell` is false for the same error again in
  // the same spell.
  void countError(const ErrorKey& key, std::string_view value, std::string_view spell,
                  uint64_t line, bool firstInSpell);
  void countFinding(const FindingKey& key, std::string_view value, std::string_view spell,
                    uint64_t line, bool firstInSpell);
  void countStay(const StayKey& key, StayBand band, int64_t stay, std::string_view spell,
                 uint64_t line);
  // What one spell was paid for the HRG, all its components of it summed.
  void countMoney(std::string_view mode, std::string_view hrg, const MoneyFigure& paid,
                  std::string_view spell, uint64_t line);
  void countPriced(Money total, Money excess, Money providerFactors);
  void countUnpriced(std::string_view mode, std::string_view reason, std::string_view spell,
                     uint64_t line);

  const std::map<HRGKey, HRGFigure>& hrgs() const { return hrgs_; }
  const std::map<ErrorKey, ErrorFigure>& errors() const { return errors_; }
  const std::map<FindingKey, FindingFigure>& findings() const { return findings_; }
  const std::map<StayKey, StayFigure>& stays() const { return stays_; }
  const std::map<HRGKey, MoneyFigure>& money() const { return money_; }
  const std::map<UnpricedKey, UnpricedFigure>& unpriced() const { return unpriced_; }
  const PaidTotals& paidTotals() const { return paidTotals_; }
  // Errors beyond the distinct kinds a method keeps, counted but not told apart.
  uint64_t otherErrors() const { return otherErrors_; }

  // The HRG units (spells or episodes) of a method: what its HRG shares are of.
  uint64_t hrgUnits(std::string_view mode) const;

  // A compact text form of everything but the stats (which travel on their
  // own), for passing tallies between processes; texts of several tallies
  // one after the other decode as their sum, the earlier's examples first.
  std::string encode() const;
  // Adds what `text` holds; false when it is not what encode writes.
  bool decode(std::string_view text);

  // The distinct errors a method keeps apart; more only add to otherErrors().
  static constexpr size_t kErrorKinds = 500;

 private:
  GroupStats stats_;
  std::map<HRGKey, HRGFigure> hrgs_;
  std::map<ErrorKey, ErrorFigure> errors_;
  std::map<std::string, size_t, std::less<>> errorKinds_;  // per method
  uint64_t otherErrors_ = 0;
  std::map<FindingKey, FindingFigure> findings_;
  std::map<StayKey, StayFigure> stays_;
  std::map<HRGKey, MoneyFigure> money_;
  std::map<UnpricedKey, UnpricedFigure> unpriced_;
  PaidTotals paidTotals_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_REPORT_TALLY_H_
