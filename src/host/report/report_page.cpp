/*
 * Writes the whole report as one HTML document, with its style sheet inline, to a stream.
 * WriteReportPage builds a short-lived Page whose write() calls one method per section in reading
 * order. Sections take sorted rows from the report_figures functions, or read the tally directly
 * for totals and unpriced spells, and stream them out as they go. Small helpers return finished,
 * escaped HTML for cells, while other text from the input passes through Html() where it is
 * written. The shared state is read-only apart from the stream, so the order of the calls is
 * simply the order of the page.
 */
#include "host/report/report_page.h"

#include <algorithm>
#include <map>

#include "host/report/finding.h"
#include "host/report/page_html.h"
#include "host/report/report_figures.h"

namespace talvik::host {

namespace {

// Holds references and a pointer to what the caller owns and copies none of it, so a Page must not
// outlive the arguments it was built from.
class Page {
 public:
  Page(std::ostream& out, const ReportTally& tally, const ReportTally* baseline,
       const ReportPageContext& context)
      : out_(out), tally_(tally), baseline_(baseline), context_(context) {}

  // Stays and money appear only with a tariff set named in the context, and shifts only beside a
  // baseline. The last check is also needed because shifts() dereferences baseline_. The main,
  // body and html elements opened along the way are closed here at the end, so a section must not
  // return with its own elements open.
  void write() {
    head();
    out_ << "<main>\n<h1>Casemix and data-quality report</h1>\n";
    introduction();
    methods();
    hrgs();
    errors();
    findings();
    if (!context_.tariffs.empty()) {
      stays();
      money();
    }
    if (baseline_ != nullptr) shifts();
    lookingUp();
    out_ << "</main>\n</body>\n</html>\n";
  }

 private:
  // The class names defined here (n, words, spells, findings and the severity classes) are the
  // ones the cells and lists below write out, so renaming one means changing both places. The
  // title carries the input's name and is escaped like body text.
  void head() {
    out_ << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         << "<title>talvik report: " << Html(context_.input) << "</title>\n<style>\n"
         << "body{font-family:system-ui,sans-serif;margin:2em;color:#1c2430;max-width:72em;"
            "line-height:1.4}\n"
            "table{border-collapse:collapse;margin:1em 0}\n"
            "caption{text-align:left;font-weight:600;padding:.3em 0}\n"
            "th,td{padding:.25em .8em;border-bottom:1px solid #d5dae1;text-align:left;"
            "vertical-align:top}\n"
            "td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}\n"
            ".words{display:block;color:#4a5462;font-size:.9em}\n"
            ".spells{font-size:.9em}\n"
            ".severity{font-weight:600;padding:0 .4em;border-radius:.3em}\n"
            ".must{background:#8f1d1d;color:#fff}.check{background:#7a4a00;color:#fff}"
            ".info{background:#1f4e79;color:#fff}\n"
            "ol.findings>li{margin:1em 0}\n"
            "code{font-family:ui-monospace,monospace}\n"
            "svg .bar{fill:#3b6ea5}svg text{font-size:13px;fill:#1c2430}\n"
            "svg .label{font-family:ui-monospace,monospace}\n"
            "svg .trim{stroke:#8f1d1d;stroke-width:2}\n"
         << "</style>\n</head>\n<body>\n";
  }

  // Gives an empty string when the context has no descriptions to look in, so callers need only
  // one test for having nothing to say.
  std::string words(std::string_view code) const {
    return context_.words ? std::string(context_.words->describe(code)) : std::string();
  }

  // The description goes in a span inside the same cell, so a code without one leaves no gap and
  // the number of columns stays the same.
  std::string codeCell(std::string_view code) const {
    std::string cell = "<td>" + Html(code);
    const std::string said = words(code);
    if (!said.empty()) cell += " <span class=\"words\">" + Html(said) + "</span>";
    return cell + "</td>";
  }

  // The result is already escaped and may be followed by the currency, so callers write it
  // straight to the page; passing it through Html() again would escape it twice.
  std::string money(Money amount) const {
    return Html(amount.grouped(context_.decimals)) +
           (context_.currency.empty() ? "" : " " + Html(context_.currency));
  }

  // The first spells of a count, each with its line, and how many more.
  static std::string spellsCell(const SpellExamples& examples, uint64_t spells) {
    // Only the examples kept in the tally can be named. A spell without an identifier is shown as
    // "(no Id)", and its line number still lets a reader find it.
    std::string cell = "<td class=\"spells\">";
    const std::vector<SpellExample>& kept = examples.kept();
    for (size_t i = 0; i < kept.size(); ++i) {
      if (i > 0) cell += ", ";
      cell += kept[i].spell.empty() ? std::string("(no Id)") : Html(kept[i].spell);
      cell += " (line " + std::to_string(kept[i].line) + ")";
    }
    // The remainder is the full count less the examples named: 3 kept of a count of 1,200 gives
    // "and 1,197 more". With no examples kept, the cell stays empty instead of starting with
    // "and".
    if (!kept.empty() && spells > kept.size()) {
      cell += " and " + WithThousands(spells - kept.size()) + " more";
    }
    return cell + "</td>";
  }

  // Returns markup with the values already escaped, so it must be written as it is. An empty
  // result means there is no value to show, which findings() uses to leave out its whole line.
  static std::string valuesText(const ValueCounts& values) {
    std::string text;
    for (const auto& [value, count] : values.top(kValuesShown)) {
      if (!text.empty()) text += ", ";
      text += "<code>" + Html(value) + "</code> &#215;&#160;" + WithThousands(count);
    }
    // The dots tell the reader that the list is cut, either because more distinct values were
    // counted than are shown or because some were counted only among the others.
    if (values.counts().size() > kValuesShown || values.others() > 0) {
      text += text.empty() ? "" : ", ...";
    }
    return text;
  }

  void introduction() {
    // The two choices on groupOutput must agree, as together they make one sentence: "read as the
    // output of talvik group", or "grouped with" and the tables' name. The code tags are literal
    // markup, while the names from the context are escaped.
    out_ << "<p>" << Html(context_.input) << (context_.groupOutput ? ", read as " : ", grouped ")
         << (context_.groupOutput ? "the output of <code>talvik group</code>"
                                  : "with " + Html(context_.tables))
         << (context_.date.empty() ? "" : ", on " + Html(context_.date)) << ": "
         << WithThousands(tally_.stats().records) << " records in "
         << WithThousands(tally_.stats().total().spells) << " spells.";
    if (!context_.tariffs.empty()) out_ << " Priced with " << Html(context_.tariffs) << ".";
    if (baseline_ != nullptr) {
      out_ << " Beside the baseline " << Html(context_.baseline) << ": "
           << WithThousands(baseline_->stats().records) << " records in "
           << WithThousands(baseline_->stats().total().spells) << " spells.";
    }
    out_ << "</p>\n";
    // This tells the reader why the findings section may be empty for such input; findings() words
    // its empty message by the same flag.
    if (context_.groupOutput) {
      out_ << "<p>The records are grouping results, not the records themselves: the findings "
              "about how the extract is written need the records.</p>\n";
    }
    if (context_.methodsInferred) {
      out_ << "<p><strong>The grouping methods are inferred.</strong> A JSON response does not "
              "name its grouping method: each is counted under the method whose output items "
              "fit its members best (several, joined by /, when they fit equally), which may be "
              "wrong for a response that lacks items of its own method. For exact methods, "
              "report on the records themselves or on <code>talvik group</code>'s CSV output, "
              "whose rows name their method.</p>\n";
    }
    if (!context_.csvFolder.empty()) {
      out_ << "<p>Every table of this page is also in CSV in <code>" << Html(context_.csvFolder)
           << "</code>, and <code>spells.csv</code> there names every spell behind every count."
              "</p>\n";
    }
    // Either error records or warnings are enough to open this paragraph. Both branches below must
    // close it.
    if (tally_.stats().errorRecords > 0 || !context_.warnings.empty()) {
      out_ << "<p>" << WithThousands(tally_.stats().errorRecords)
           << " records could not be read or grouped and are counted as their error records.";
      // The paragraph ends before the list starts, because HTML does not allow a list inside a
      // paragraph.
      if (!context_.warnings.empty()) {
        out_ << " The run's first warnings:</p>\n<ul>\n";
        for (const std::string& warning : context_.warnings) {
          out_ << "<li>" << Html(warning) << "</li>\n";
        }
        out_ << "</ul>\n";
        // The context may hold fewer warnings than were raised: with 20 held and a warningCount of
        // 57, the page says "and 37 more".
        if (context_.warningCount > context_.warnings.size()) {
          out_ << "<p>and " << WithThousands(context_.warningCount - context_.warnings.size())
               << " more.</p>\n";
        }
      } else {
        out_ << "</p>\n";
      }
    }
  }

  void methods() {
    out_ << "<h2>Grouping methods</h2>\n<table>\n<caption>Records, spells and the spells "
            "grouped without an error, per grouping method</caption>\n<thead><tr>"
            "<th scope=\"col\">Method</th><th scope=\"col\" class=\"n\">Records</th>"
            "<th scope=\"col\" class=\"n\">Spells</th><th scope=\"col\" class=\"n\">Grouped</th>"
            "<th scope=\"col\" class=\"n\">Share grouped</th>";
    // The two extra headings depend on baseline_, the cells below on row.baseline. They match
    // because MethodRows fills that optional in each row exactly when it is given a baseline.
    if (baseline_) {
      out_ << "<th scope=\"col\" class=\"n\">Baseline spells</th>"
              "<th scope=\"col\" class=\"n\">Baseline share grouped</th>";
    }
    out_ << "</tr></thead>\n<tbody>\n";
    for (const MethodRow& row : MethodRows(tally_, baseline_)) {
      // Share grouped divides the successful spells by the method's spells, not by its records: 45
      // successful of 50 spells is 0.9 however many records they hold. A method that only the
      // baseline has shows zeros here.
      out_ << "<tr><th scope=\"row\">" << Html(row.mode) << "</th><td class=\"n\">"
           << WithThousands(row.counts.records) << "</td><td class=\"n\">"
           << WithThousands(row.counts.spells) << "</td><td class=\"n\">"
           << WithThousands(row.counts.successful) << "</td><td class=\"n\">"
           << Percent(ShareOf(row.counts.successful, row.counts.spells)) << "</td>";
      if (row.baseline) {
        out_ << "<td class=\"n\">" << WithThousands(row.baseline->spells) << "</td><td class=\"n\">"
             << Percent(ShareOf(row.baseline->successful, row.baseline->spells)) << "</td>";
      }
      out_ << "</tr>\n";
    }
    out_ << "</tbody>\n</table>\n";
  }

  void hrgs() {
    out_ << "<h2>HRGs</h2>\n<p>The spell's HRG where the method gives a spell one (admitted "
            "care), else each episode's; the largest first.</p>\n";
    const std::vector<HRGRow> rows = HRGRows(tally_, baseline_);
    // Walks the rows one method at a time: begin and end bound a run of rows with the same mode.
    // This works only because HRGRows sorts by mode first; otherwise a method would be split over
    // several tables. The first row always matches itself, so end moves past begin and the loop
    // finishes.
    for (size_t begin = 0; begin < rows.size();) {
      // The reference points into the tally, not into the rows, and stays valid for the whole run.
      const std::string& mode = *rows[begin].mode;
      size_t end = begin;
      while (end < rows.size() && *rows[end].mode == mode) ++end;
      out_ << "<h3>" << Html(mode) << "</h3>\n";
      std::vector<Bar> bars;
      // Only the chart is limited to kChartedHRGs bars; the table below lists all the method's
      // HRGs. As the rows are sorted by count, the bars are the largest ones.
      for (size_t i = begin; i < end && bars.size() < kChartedHRGs; ++i) {
        const std::string said = words(*rows[i].hrg);
        bars.push_back({*rows[i].hrg,
                        *rows[i].hrg + (said.empty() ? "" : " (" + said + ")") + ": " +
                            WithThousands(rows[i].count) + ", " + Percent(rows[i].share),
                        rows[i].count});
      }
      // The title uses the number of bars drawn, so a method with only 4 HRGs reads "The 4 most
      // frequent" whatever the limit is.
      WriteBarChart(out_, bars,
                    "The " + std::to_string(bars.size()) + " most frequent " + mode + " HRGs");
      out_ << "<table>\n<caption>" << Html(mode) << " HRGs, the largest first</caption>\n"
           << "<thead><tr><th scope=\"col\">HRG</th><th scope=\"col\" class=\"n\">Count</th>"
              "<th scope=\"col\" class=\"n\">Share</th>";
      if (baseline_) {
        out_ << "<th scope=\"col\" class=\"n\">Baseline share</th>"
                "<th scope=\"col\" class=\"n\">Shift</th>";
      }
      out_ << "<th scope=\"col\">First spells</th></tr></thead>\n<tbody>\n";
      for (size_t i = begin; i < end; ++i) {
        const HRGRow& row = rows[i];
        out_ << "<tr>" << codeCell(*row.hrg) << "<td class=\"n\">" << WithThousands(row.count)
             << "</td><td class=\"n\">" << Percent(row.share) << "</td>";
        // The shift is a difference of two shares, not a relative change: 0.30 now against 0.25
        // before is 0.05. An HRG the baseline lacks has a baseline share of 0, so its shift is its
        // whole share.
        if (row.baselineShare) {
          out_ << "<td class=\"n\">" << Percent(*row.baselineShare) << "</td><td class=\"n\">"
               << Percent(row.share - *row.baselineShare) << "</td>";
        }
        out_ << spellsCell(*row.examples, row.count) << "</tr>\n";
      }
      out_ << "</tbody>\n</table>\n";
      begin = end;
    }
  }

  void errors() {
    out_ << "<h2>Errors and their causes</h2>\n";
    const std::vector<ErrorRow> rows = ErrorRows(tally_, baseline_);
    // Without rows there would be only an introduction to tables that do not follow, so the
    // section ends here.
    if (rows.empty()) {
      out_ << "<p>No record has an error.</p>\n";
      return;
    }
    out_ << "<p>Every error the grouper gave, by field and message, the most frequent first, "
            "with the values it names (the first "
         << ValueCounts::kDistinct << " distinct values of each are counted).</p>\n";
    // The same walk over runs of one method as in hrgs(); it relies on ErrorRows putting the mode
    // first in its order.
    for (size_t begin = 0; begin < rows.size();) {
      const std::string& mode = rows[begin].key->mode;
      size_t end = begin;
      while (end < rows.size() && rows[end].key->mode == mode) ++end;
      out_ << "<table>\n<caption>" << Html(mode) << " errors</caption>\n<thead><tr>"
           << "<th scope=\"col\">Field</th><th scope=\"col\">Message</th>"
              "<th scope=\"col\" class=\"n\">Times</th><th scope=\"col\" class=\"n\">Spells</th>"
              "<th scope=\"col\" class=\"n\">Share of spells</th>";
      if (baseline_) out_ << "<th scope=\"col\" class=\"n\">Baseline share</th>";
      out_ << "<th scope=\"col\">Most frequent values</th><th scope=\"col\">First spells</th>"
              "</tr></thead>\n<tbody>\n";
      for (size_t i = begin; i < end; ++i) {
        const ErrorRow& row = rows[i];
        // Times counts occurrences and decides the order of the rows, while Spells counts the
        // spells that have the error. The share and the "more" of the last cell are worked out
        // from the spells, so a row with a high count can still have a small share.
        out_ << "<tr><td>" << Html(row.key->field) << "</td><td>" << Html(row.key->message)
             << "</td><td class=\"n\">" << WithThousands(row.figure->count)
             << "</td><td class=\"n\">" << WithThousands(row.figure->spells)
             << "</td><td class=\"n\">" << Percent(row.rate) << "</td>";
        if (row.baselineRate) out_ << "<td class=\"n\">" << Percent(*row.baselineRate) << "</td>";
        out_ << "<td>" << valuesText(row.figure->values) << "</td>"
             << spellsCell(row.figure->examples, row.figure->spells) << "</tr>\n";
      }
      out_ << "</tbody>\n</table>\n";
      begin = end;
    }
    // Errors past the limit on kinds have no row in the tables above. Giving their number here
    // keeps the reader from taking the tables for the full count.
    if (tally_.otherErrors() > 0) {
      out_ << "<p>" << WithThousands(tally_.otherErrors())
           << " more errors of other kinds, beyond the " << ReportTally::kErrorKinds
           << " kinds a method's table holds, are counted but not told apart.</p>\n";
    }
  }

  // The names returned must match the severity classes in the style sheet of head(). The switch
  // has no default, so a compiler that checks enumerations can point out a new severity left
  // without a class; the return after it covers values outside the enumerators.
  static std::string_view severityClass(Severity severity) {
    switch (severity) {
      case Severity::kMustFix:
        return "must";
      case Severity::kShouldCheck:
        return "check";
      case Severity::kForInformation:
        return "info";
    }
    return "info";
  }

  void findings() {
    out_ << "<h2>Findings to fix before submission</h2>\n";
    const std::vector<NumberedFinding> rows = NumberedFindings(tally_, baseline_);
    // An empty list has two meanings: grouping results do not allow findings at all, while records
    // that were read simply gave none. The message keeps the two apart.
    if (rows.empty()) {
      out_ << "<p>"
           << (context_.groupOutput ? "None can be made from grouping results."
                                    : "None: nothing was found to fix.")
           << "</p>\n";
      return;
    }
    out_ << "<ol class=\"findings\">\n";
    // The ordered list numbers its items from 1 in row order, which gives the same numbers as
    // row.number, so that field is not printed. Skipping or reordering rows here would break the
    // match.
    for (const NumberedFinding& row : rows) {
      // The most frequent value serves as the example in the advice. A finding without values
      // passes an empty string instead.
      const auto top = row.figure->values.top(1);
      const std::string example = top.empty() ? std::string() : top.front().first;
      out_ << "<li><p><span class=\"severity " << severityClass(row.severity) << "\">"
           << SeverityName(row.severity) << "</span> <strong>" << Html(FindingTitle(*row.key))
           << "</strong>: " << WithThousands(row.figure->count)
           << (row.figure->count == 1 ? " time" : " times") << " in "
           << WithThousands(row.figure->spells) << (row.figure->spells == 1 ? " spell" : " spells");
      // The optional is filled whenever there is a baseline, so a finding new in this run shows a
      // baseline of 0 instead of leaving the remark out.
      if (row.baselineCount) {
        out_ << " (the baseline: " << WithThousands(*row.baselineCount) << ")";
      }
      out_ << ".</p>\n<p>" << Html(FindingAdvice(*row.key, example)) << "</p>\n";
      // The text already holds escaped values and code tags, so it is not passed through Html()
      // here.
      const std::string values = valuesText(row.figure->values);
      if (!values.empty()) out_ << "<p>Values: " << values << ".</p>\n";
      out_ << "<p class=\"spells\">First spells: ";
      const std::vector<SpellExample>& kept = row.figure->examples.kept();
      for (size_t i = 0; i < kept.size(); ++i) {
        out_ << (i ? ", " : "") << (kept[i].spell.empty() ? "(no Id)" : Html(kept[i].spell))
             << " (line " << kept[i].line << ")";
      }
      out_ << ".</p></li>\n";
    }
    out_ << "</ol>\n";
  }

  void stays() {
    out_ << "<h2>Stays against trim points</h2>\n";
    const std::vector<StayRow> rows = StayRows(tally_);
    // A tariff set alone does not give rows: the input may hold no admitted spell that was priced
    // on its stay.
    if (rows.empty()) {
      out_ << "<p>No admitted spell was priced on its stay.</p>\n";
      return;
    }
    out_ << "<p>Admitted spells priced on their stay (SpellReportingEpiDur), by HRG and setting, "
            "the most spells first: paid a short-stay price, within the trim point, or for "
            "days beyond it.</p>\n<table>\n<caption>Stays per HRG and setting</caption>\n"
            "<thead><tr><th scope=\"col\">HRG</th><th scope=\"col\">Setting</th>"
            "<th scope=\"col\" class=\"n\">Spells</th><th scope=\"col\" class=\"n\">Short stay</th>"
            "<th scope=\"col\" class=\"n\">Within</th><th scope=\"col\" class=\"n\">Beyond</th>"
            "<th scope=\"col\" class=\"n\">Trim point</th><th scope=\"col\">First spells beyond"
            "</th></tr></thead>\n<tbody>\n";
    for (const StayRow& row : rows) {
      const uint64_t total = row.figure->total();
      out_ << "<tr>" << codeCell(row.key->hrg) << "<td>" << Html(row.key->setting)
           << "</td><td class=\"n\">" << WithThousands(total) << "</td>";
      // The bands are written in the order they are stored, so that order must stay the same as
      // the Short stay, Within and Beyond headings. Each is a share of the row's own spells: bands
      // of 2, 6 and 2 give 0.2, 0.6 and 0.2.
      for (uint64_t count : row.figure->bands) {
        out_ << "<td class=\"n\">" << Percent(ShareOf(count, total)) << "</td>";
      }
      // A negative trimDays stands for no trim point and is shown as "none"; 0 is printed as a
      // number. The examples that follow come from the beyond band alone, and so does the count
      // their remainder is taken from.
      out_ << "<td class=\"n\">"
           << (row.key->trimDays < 0 ? std::string("none") : std::to_string(row.key->trimDays))
           << "</td>"
           << spellsCell(row.figure->examples[static_cast<size_t>(StayBand::kBeyond)],
                         row.figure->bands[static_cast<size_t>(StayBand::kBeyond)])
           << "</tr>\n";
    }
    out_ << "</tbody>\n</table>\n";
    // StayRows puts the HRG and setting with the most spells first, so the limit keeps the
    // histograms of the largest groups.
    for (size_t i = 0; i < rows.size() && i < kHistogramsShown; ++i) {
      const StayRow& row = rows[i];
      out_ << "<h3>Stays of " << Html(row.key->hrg) << ", " << Html(row.key->setting) << "</h3>\n";
      // Each position is a number of days, and the last one also takes all longer stays: with 31
      // entries the caption reads "from 0 to 30 or more". The trim point is named only when there
      // is one.
      const std::vector<uint64_t> days(row.figure->days.begin(), row.figure->days.end());
      WriteStayHistogram(
          out_, days, row.key->trimDays,
          "Stays of " + row.key->hrg + " (" + row.key->setting + ") in days, from 0 to " +
              std::to_string(days.size() - 1) + " or more" +
              (row.key->trimDays < 0 ? std::string()
                                     : ", the trim point at " + std::to_string(row.key->trimDays)));
    }
  }

  void money() {
    // The share for days beyond trim points is taken from minor units: an excess of 250 in a total
    // of 1000 gives 0.25. A total of 0 gives a share of 0 instead of a division by zero.
    const PaidTotals& totals = tally_.paidTotals();
    out_ << "<h2>Money by HRG</h2>\n<p>" << WithThousands(totals.priced) << " spells were priced, "
         << money(totals.total) << " in all; " << money(totals.excess) << " of it ("
         << Percent(totals.total.minor() == 0 ? 0
                                              : static_cast<double>(totals.excess.minor()) /
                                                    static_cast<double>(totals.total.minor()))
         << ") for days beyond trim points";
    // Testing for a difference from zero, not for a positive amount, means that provider factors
    // which lower the total are mentioned too.
    if (totals.providerFactors.minor() != 0) {
      out_ << ", and " << money(totals.providerFactors) << " from provider factors";
    }
    out_ << ".</p>\n";
    const std::vector<MoneyRow> rows = MoneyRows(tally_);
    // Only the table depends on having rows. The method goes on without it, because a run in which
    // no spell got a price still needs the reasons listed below.
    if (!rows.empty()) {
      out_ << "<table>\n<caption>What each HRG was paid, the most first</caption>\n<thead><tr>"
              "<th scope=\"col\">Method</th><th scope=\"col\">HRG</th>"
              "<th scope=\"col\" class=\"n\">Price</th>"
              "<th scope=\"col\" class=\"n\">Days beyond trim</th>"
              "<th scope=\"col\" class=\"n\">Unbundled</th><th scope=\"col\" class=\"n\">Total</th>"
              "<th scope=\"col\" class=\"n\">Spells</th><th scope=\"col\">First spells</th>"
              "</tr></thead>\n<tbody>\n";
      for (const MoneyRow& row : rows) {
        // The Price column is the core amount alone; with the next two columns it adds up to
        // Total, which MoneyRows worked out and sorted by.
        out_ << "<tr><td>" << Html(*row.mode) << "</td>" << codeCell(*row.hrg) << "<td class=\"n\">"
             << money(row.figure->core) << "</td><td class=\"n\">" << money(row.figure->excess)
             << "</td><td class=\"n\">" << money(row.figure->unbundled) << "</td><td class=\"n\">"
             << money(row.total) << "</td><td class=\"n\">" << WithThousands(row.figure->spells)
             << "</td>" << spellsCell(row.figure->examples, row.figure->spells) << "</tr>\n";
      }
      out_ << "</tbody>\n</table>\n";
    }
    // This must stay the last table of the section, as the early return would also skip anything
    // added after it.
    if (tally_.unpriced().empty()) return;
    out_ << "<table>\n<caption>Spells without a price, by reason</caption>\n<thead><tr>"
            "<th scope=\"col\">Method</th><th scope=\"col\">Reason</th>"
            "<th scope=\"col\" class=\"n\">Spells</th><th scope=\"col\">First spells</th></tr>"
            "</thead>\n<tbody>\n";
    // These rows come straight from the tally in its own order and, unlike the other tables, are
    // not sorted by size.
    for (const auto& [key, figure] : tally_.unpriced()) {
      out_ << "<tr><td>" << Html(key.first) << "</td><td>" << Html(key.second)
           << "</td><td class=\"n\">" << WithThousands(figure.count) << "</td>"
           << spellsCell(figure.examples, figure.count) << "</tr>\n";
    }
    out_ << "</tbody>\n</table>\n";
  }

  // The caption and the heading `what` are written without escaping, so pass only fixed text that
  // is valid HTML. The shifts' own text comes from the input and is escaped.
  void shiftTable(const std::vector<Shift>& shifts, std::string_view caption,
                  std::string_view what) {
    out_ << "<table>\n<caption>" << caption << "</caption>\n<thead><tr>"
         << "<th scope=\"col\">Method</th><th scope=\"col\">" << what << "</th>"
         << "<th scope=\"col\" class=\"n\">Baseline</th><th scope=\"col\" class=\"n\">Now</th>"
            "<th scope=\"col\" class=\"n\">Shift</th></tr></thead>\n<tbody>\n";
    // The shifts arrive with the largest moves first, so stopping at kShiftsShown drops the
    // smallest ones.
    for (size_t i = 0; i < shifts.size() && i < kShiftsShown; ++i) {
      const Shift& shift = shifts[i];
      out_ << "<tr><td>" << Html(shift.mode) << "</td><td>" << Html(shift.what)
           << "</td><td class=\"n\">" << Percent(shift.baseline) << "</td><td class=\"n\">"
           << Percent(shift.now) << "</td><td class=\"n\">" << Percent(shift.now - shift.baseline)
           << "</td></tr>\n";
    }
    out_ << "</tbody>\n</table>\n";
  }

  // Needs a baseline; write() calls it only when there is one.
  void shifts() {
    out_ << "<h2>The largest shifts from the baseline</h2>\n";
    const std::vector<Shift> hrgShifts = HRGShareShifts(tally_, *baseline_);
    const std::vector<Shift> errorShifts = ErrorRateShifts(tally_, *baseline_);
    // Unmoved figures were already left out, so two empty lists mean that nothing changed. If only
    // one is empty, its table is skipped without a message.
    if (hrgShifts.empty() && errorShifts.empty()) {
      out_ << "<p>No HRG share and no error rate moved.</p>\n";
      return;
    }
    if (!hrgShifts.empty()) {
      shiftTable(hrgShifts, "HRG shares of their method, the largest shifts first", "HRG");
    }
    if (!errorShifts.empty()) {
      shiftTable(errorShifts,
                 "Error rates (the share of the method's spells), the largest shifts "
                 "first",
                 "Error");
    }
  }

  void lookingUp() {
    out_ << "<h2>Looking at one spell</h2>\n<p>Every count above names its first spells with "
            "the input line each begins on";
    // The spell index is mentioned only when a CSV folder is set, the same condition that
    // introduction() uses for it.
    if (!context_.csvFolder.empty()) out_ << "; <code>spells.csv</code> names all of them";
    out_ << ". To see why a spell got its result, row by row of the tables:</p>\n"
         << "<pre><code>talvik explain --id SPELL-ID " << Html(context_.input) << "</code></pre>\n";
  }

  std::ostream& out_;
  const ReportTally& tally_;
  // Null when the report has no baseline, so check it before use.
  const ReportTally* baseline_;
  const ReportPageContext& context_;
};

}  // namespace

// `baseline` may be null, and the page then leaves out its baseline columns and shifts. Nothing is
// returned and the stream's state is not examined here, so a caller learns of a failed write only
// from `out` itself.
void WriteReportPage(std::ostream& out, const ReportTally& tally, const ReportTally* baseline,
                     const ReportPageContext& context) {
  Page(out, tally, baseline, context).write();
}

}  // namespace talvik::host
