/*
 * Writes the tally as a set of CSV files in one folder, one function per table. Each function
 * opens its file, builds the header, turns the rows computed elsewhere into cells in the header's
 * order, and closes the file. Write errors are not checked on the way: the stream remembers them
 * and close reports them, so each function must end in close. Baseline columns appear only when
 * there is a baseline to compare with, and the tables of stays and money only with tariffs.
 */
#include "host/report/report_csv.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

#include "host/csv/csv_codec.h"
#include "host/report/report_figures.h"

namespace talvik::host {

namespace {

// A CSV file written row by row.
class CsvFile {
 public:
  CsvFile(const std::string& folder, std::string_view name)
      : path_(folder + "/" + std::string(name)) {
    // Replaces a file of the same name; binary keeps the line ends as "\n" on every platform. The
    // folder must exist, as opening a file does not create it. A failed open shows in close.
    out_.open(path_, std::ios::binary | std::ios::trunc);
  }

  CsvFile& cell(std::string_view text) {
    // A flag rather than a look at row_, since the first cell may be empty text, as in the closing
    // rows of the money table, and still needs a comma after it.
    if (!first_) row_ += ',';
    first_ = false;
    AppendCsvCell(row_, text, ',');
    return *this;
  }
  CsvFile& cell(uint64_t number) { return cell(std::to_string(number)); }
  // A fraction with four decimals, not a percentage: one third is written as 0.3333.
  CsvFile& share(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return cell(text);
  }
  // The row goes out whole and its storage is used again for the next; cells not followed by end
  // never reach the file.
  void end() {
    row_ += '\n';
    out_ << row_;
    row_.clear();
    first_ = true;
  }

  bool close(std::string& error) {
    // Closing writes out what is still buffered, so the state is read after it: a failed open, a
    // failed write and a full disk all show here. `error` is left alone on success.
    out_.close();
    if (!out_) error = "cannot write " + path_;
    return static_cast<bool>(out_);
  }

 private:
  std::string path_;
  std::ofstream out_;
  std::string row_;
  bool first_ = true;
};

std::string Spells(const SpellExamples& examples) {
  std::string text;
  for (const SpellExample& example : examples.kept()) {
    if (!text.empty()) text += "; ";
    text += example.spell + " (line " + std::to_string(example.line) + ")";
  }
  return text;
}

std::string Values(const ValueCounts& values) {
  std::string text;
  // Asks for as many values as there are, so that none of those counted by name is left out. Two
  // values give a cell such as "X=3;Y=1".
  for (const auto& [value, count] : values.top(values.counts().size())) {
    if (!text.empty()) text += ';';
    text += value + "=" + std::to_string(count);
  }
  return text;
}

// Leaves the row open, so that several calls build one header with the baseline columns in the
// middle; the caller ends it.
void Header(CsvFile& file, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) file.cell(name);
}

bool Methods(const std::string& folder, const ReportTally& tally, const ReportTally* baseline,
             std::string& error) {
  CsvFile file(folder, "methods.csv");
  Header(file, {"Method", "Records", "Spells", "Grouped", "ShareGrouped"});
  if (baseline)
    Header(file, {"BaselineRecords", "BaselineSpells", "BaselineGrouped", "BaselineShareGrouped"});
  file.end();
  for (const MethodRow& row : MethodRows(tally, baseline)) {
    file.cell(row.mode)
        .cell(row.counts.records)
        .cell(row.counts.spells)
        .cell(row.counts.successful)
        .share(ShareOf(row.counts.successful, row.counts.spells));
    // The baseline columns come last here, so a row without baseline figures is merely shorter and
    // no other cell moves.
    if (row.baseline) {
      file.cell(row.baseline->records)
          .cell(row.baseline->spells)
          .cell(row.baseline->successful)
          .share(ShareOf(row.baseline->successful, row.baseline->spells));
    }
    file.end();
  }
  return file.close(error);
}

bool HRGs(const std::string& folder, const ReportTally& tally, const ReportTally* baseline,
          const ReportPageContext& context, std::string& error) {
  CsvFile file(folder, "hrgs.csv");
  Header(file, {"Method", "HRG", "Description", "Count", "Share"});
  if (baseline) Header(file, {"BaselineCount", "BaselineShare"});
  Header(file, {"FirstSpells"});
  file.end();
  for (const HRGRow& row : HRGRows(tally, baseline)) {
    // Without a word list the description is an empty cell, which keeps the later cells under
    // their names.
    file.cell(*row.mode)
        .cell(*row.hrg)
        .cell(context.words ? context.words->describe(*row.hrg) : std::string_view())
        .cell(row.count)
        .share(row.share);
    // Count and share are expected together, and exactly when the header names them: FirstSpells
    // follows, and would slide into another column if they were missing.
    if (row.baselineCount) file.cell(*row.baselineCount).share(*row.baselineShare);
    file.cell(Spells(*row.examples));
    file.end();
  }
  return file.close(error);
}

bool Errors(const std::string& folder, const ReportTally& tally, const ReportTally* baseline,
            std::string& error) {
  CsvFile file(folder, "errors.csv");
  Header(file, {"Method", "Field", "Message", "Times", "Spells", "ShareOfSpells"});
  if (baseline) Header(file, {"BaselineShareOfSpells"});
  Header(file, {"Values", "OtherValues", "FirstSpells"});
  file.end();
  for (const ErrorRow& row : ErrorRows(tally, baseline)) {
    // Times counts each occurrence of the message and Spells the spells that had it, so Times can
    // be the larger when one spell repeats it.
    file.cell(row.key->mode)
        .cell(row.key->field)
        .cell(row.key->message)
        .cell(row.figure->count)
        .cell(row.figure->spells)
        .share(row.rate);
    if (row.baselineRate) file.share(*row.baselineRate);
    file.cell(Values(row.figure->values))
        .cell(row.figure->values.others())
        .cell(Spells(row.figure->examples));
    file.end();
  }
  return file.close(error);
}

bool Findings(const std::string& folder, const ReportTally& tally, const ReportTally* baseline,
              std::string& error) {
  CsvFile file(folder, "findings.csv");
  Header(file, {"Number", "Severity", "Kind", "Method", "Item", "Effect", "Detail", "Finding",
                "Advice", "Times", "Spells"});
  if (baseline) Header(file, {"BaselineTimes"});
  Header(file, {"Values", "FirstSpells"});
  file.end();
  for (const NumberedFinding& row : NumberedFindings(tally, baseline)) {
    // One value is handed to the advice as its example. A finding without values gives an empty
    // list, on which front() must not be called, so the advice then gets an empty text.
    const auto top = row.figure->values.top(1);
    file.cell(static_cast<uint64_t>(row.number))
        .cell(SeverityName(row.severity))
        .cell(FindingKindName(row.key->kind))
        .cell(row.key->mode)
        .cell(row.key->item)
        .cell(FindingEffectName(row.key->effect))
        .cell(row.key->detail)
        .cell(FindingTitle(*row.key))
        .cell(FindingAdvice(*row.key, top.empty() ? std::string() : top.front().first))
        .cell(row.figure->count)
        .cell(row.figure->spells);
    if (row.baselineCount) file.cell(*row.baselineCount);
    file.cell(Values(row.figure->values)).cell(Spells(row.figure->examples));
    file.end();
  }
  return file.close(error);
}

bool Stays(const std::string& folder, const ReportTally& tally, std::string& error) {
  CsvFile file(folder, "stays.csv");
  Header(file, {"HRG", "Setting", "TrimDays", "ShortStayDays", "Spells", "Short", "Within",
                "Beyond", "ShortShare", "WithinShare", "BeyondShare", "Days", "FirstSpellsBeyond"});
  file.end();
  for (const StayRow& row : StayRows(tally)) {
    // The bands' sum serves as the Spells cell and as the base of the three shares.
    const uint64_t total = row.figure->total();
    file.cell(row.key->hrg)
        .cell(row.key->setting)
        .cell(row.key->trimDays < 0 ? std::string() : std::to_string(row.key->trimDays))
        .cell(row.key->shortStayDays < 0 ? std::string() : std::to_string(row.key->shortStayDays))
        .cell(total);
    // Counts first, then shares, each in the order of the bands, which must stay short, within,
    // beyond to match the header. Bands of 2, 6 and 2 spells give the shares 0.2000, 0.6000 and
    // 0.2000.
    for (uint64_t count : row.figure->bands) file.cell(count);
    for (uint64_t count : row.figure->bands) file.share(ShareOf(count, total));
    // The histogram as "days:spells" pairs; the last day counts every longer stay.
    std::string days;
    for (size_t day = 0; day < StayFigure::kStayBins; ++day) {
      // Days without spells are skipped, so the day numbers can jump: counts of 4, 0 and 1 become
      // "0:4;2:1".
      if (row.figure->days[day] == 0) continue;
      if (!days.empty()) days += ';';
      days += std::to_string(day) + ":" + std::to_string(row.figure->days[day]);
    }
    file.cell(days).cell(Spells(row.figure->examples[static_cast<size_t>(StayBand::kBeyond)]));
    file.end();
  }
  return file.close(error);
}

bool MoneyTable(const std::string& folder, const ReportTally& tally,
                const ReportPageContext& context, std::string& error) {
  CsvFile file(folder, "money.csv");
  Header(file,
         {"Method", "HRG", "Price", "ExcessDays", "Unbundled", "Total", "Spells", "FirstSpells"});
  file.end();
  // All amounts of the table are written with the same number of decimals, the closing rows
  // included.
  const int decimals = context.decimals;
  for (const MoneyRow& row : MoneyRows(tally)) {
    file.cell(*row.mode)
        .cell(*row.hrg)
        .cell(row.figure->core.plain(decimals))
        .cell(row.figure->excess.plain(decimals))
        .cell(row.figure->unbundled.plain(decimals))
        .cell(row.total.plain(decimals))
        .cell(row.figure->spells)
        .cell(Spells(row.figure->examples));
    file.end();
  }
  const PaidTotals& totals = tally.paidTotals();
  // Provider factors belong to no HRG, so they get a row of their own. The parentheses keep this
  // name and "(all)" apart from HRG codes, and empty cells hold the columns in place.
  file.cell("")
      .cell("(provider factors)")
      .cell("")
      .cell("")
      .cell("")
      .cell(totals.providerFactors.plain(decimals))
      .cell("")
      .cell("");
  file.end();
  // Taken from the tally's totals, not added up from the rows above. The Spells column need not
  // add up to it: a spell paid for two HRGs counts in both their rows but once here.
  file.cell("")
      .cell("(all)")
      .cell("")
      .cell(totals.excess.plain(decimals))
      .cell("")
      .cell(totals.total.plain(decimals))
      .cell(totals.priced)
      .cell("");
  file.end();
  // If the money file fails, the second file is not begun, and `error` names the first.
  if (!file.close(error)) return false;
  CsvFile unpriced(folder, "unpriced.csv");
  Header(unpriced, {"Method", "Reason", "Spells", "FirstSpells"});
  unpriced.end();
  // The key is the method and the reason. A spell with two reasons stands in two rows, so the
  // Spells column does not add up to the number of unpriced spells.
  for (const auto& [key, figure] : tally.unpriced()) {
    unpriced.cell(key.first).cell(key.second).cell(figure.count).cell(Spells(figure.examples));
    unpriced.end();
  }
  return unpriced.close(error);
}

bool Shifts(const std::string& folder, const ReportTally& tally, const ReportTally& baseline,
            std::string& error) {
  CsvFile file(folder, "shifts.csv");
  Header(file, {"Figure", "Method", "What", "Baseline", "Now", "Shift"});
  file.end();
  // Both lists go into one table, told apart by the Figure column. The braces form one list, so
  // the two functions must return the same type.
  for (const auto& [figure, shifts] : {std::pair{"hrg-share", HRGShareShifts(tally, baseline)},
                                       std::pair{"error-rate", ErrorRateShifts(tally, baseline)}}) {
    // The shift is the difference of the two shares, not a relative change: from 0.2000 to 0.1500
    // is written as -0.0500.
    for (const Shift& shift : shifts) {
      file.cell(figure)
          .cell(shift.mode)
          .cell(shift.what)
          .share(shift.baseline)
          .share(shift.now)
          .share(shift.now - shift.baseline);
      file.end();
    }
  }
  return file.close(error);
}

}  // namespace

// Stops at the first table that fails and leaves its message in `error`; the files written before
// it stay in the folder.
bool WriteReportCsv(const std::string& folder, const ReportTally& tally,
                    const ReportTally* baseline, const ReportPageContext& context,
                    std::string& error) {
  if (!Methods(folder, tally, baseline, error) || !HRGs(folder, tally, baseline, context, error) ||
      !Errors(folder, tally, baseline, error) || !Findings(folder, tally, baseline, error)) {
    return false;
  }
  // Without tariffs nothing was priced, so no files of stays, money or unpriced spells are
  // written; any already in the folder are left as they are.
  if (!context.tariffs.empty() &&
      (!Stays(folder, tally, error) || !MoneyTable(folder, tally, context, error))) {
    return false;
  }
  // Shifts need two tallies, so without a baseline the work is done and counts as a success.
  return baseline == nullptr || Shifts(folder, tally, *baseline, error);
}

}  // namespace talvik::host
