/*
 * Renders a comparison summary as one HTML page, written to the stream from top to bottom.
 * WriteComparisonReport sets the order: heading and totals, records not compared, counts per
 * method, money if priced, then the chart and table of transitions. The sorted list of transitions
 * is fetched once and feeds both chart and table, so their order agrees. Names, codes and warnings
 * pass through Html on their way into the markup; some helpers return finished markup and others
 * plain text, so check which before adding a call.
 */
#include "host/compare/comparison_report.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/io/html_text.h"

namespace talvik::host {

namespace {

// Chart measures in SVG units, which are pixels here because the viewBox has the same size as the
// image. A row is label, bar, count: 220 + 420 + 90 gives a width of 730, and a full bar ends at
// 640 with its count starting at 646.
constexpr int kLabelWidth = 220;
constexpr int kBarWidth = 420;
constexpr int kRowHeight = 22;
constexpr int kCountWidth = 90;

// Returns markup with the codes already escaped; passing it through Html again would show the
// arrow's entity as text.
std::string Arrow(const HRGTransition& t) { return Html(t.from) + " &#8594; " + Html(t.to); }

// The words for `code`: of its own side, else of the other.
std::string_view WordsFor(std::string_view code, const CodeDescriptions* own,
                          const CodeDescriptions* other) {
  // The caller passes the code's own side first: a From code asks the first side before the
  // second, a To code the reverse. A code that both sides describe differently thus gets the words
  // of the side it came from.
  std::string_view words = own ? own->describe(code) : std::string_view();
  if (words.empty() && other) words = other->describe(code);
  return words;
}

// A code for a table cell, with its words beneath when it has any.
std::string CodeCell(std::string_view code, std::string_view words) {
  std::string cell = "<td>" + Html(code);
  if (!words.empty()) cell += " <span class=\"words\">" + Html(words) + "</span>";
  return cell + "</td>";
}

// Two limits meet here: the summary may have kept fewer Ids than it counted, and the page shows at
// most kSpellsShown. The remainder is taken from the full count, so 5 Ids shown of 12 spells end
// in "and 7 more". With no Ids kept the cell stays empty, whatever the count.
std::string SpellsCell(const TransitionCount& t) {
  std::string cell = "<td class=\"spells\">";
  const size_t shown = std::min(t.spells.size(), kSpellsShown);
  for (size_t i = 0; i < shown; ++i) cell += (i ? ", " : "") + Html(t.spells[i]);
  if (shown > 0 && t.spellCount > shown) {
    cell += " and " + WithThousands(t.spellCount - shown) + " more";
  }
  return cell + "</td>";
}

// Needs a list that is not empty and is sorted by falling count: the first entry is read
// unconditionally and sets the scale for the bars.
void WriteChart(std::ostream& out, const std::vector<TransitionCount>& transitions,
                const ReportContext& context) {
  const size_t shown = std::min(transitions.size(), kChartedTransitions);
  const uint64_t largest = transitions.front().count;
  const int width = kLabelWidth + kBarWidth + kCountWidth;
  // The 4 spare units are 2 above the first row, where y starts, and 2 below the last: 20 rows
  // make 20 * 22 + 4 = 444.
  const int height = static_cast<int>(shown) * kRowHeight + 4;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" << width
      << "\" height=\"" << height << "\" viewBox=\"0 0 " << width << ' ' << height
      << "\" aria-label=\"The " << shown << " largest HRG transitions\">\n";
  auto titled = [](std::string_view code, std::string_view words) {
    return Html(code) + (words.empty() ? "" : " (" + Html(words) + ")");
  };
  for (size_t i = 0; i < shown; ++i) {
    const TransitionCount& t = transitions[i];
    const int y = static_cast<int>(i) * kRowHeight + 2;
    // Scaled against the largest count and cut to whole units: 50 of 200 gives 105 of the 420. A
    // rare transition, such as 1 of 1000, would be cut to 0, so a bar is at least 1 wide and stays
    // visible.
    const int bar = std::max(1, static_cast<int>(static_cast<double>(t.count) /
                                                 static_cast<double>(largest) * kBarWidth));
    // The group's title is what browsers show on hovering, so the words for the codes are there
    // while the label has room for the bare codes only.
    out << "<g><title>"
        << titled(t.transition.from,
                  WordsFor(t.transition.from, context.firstWords, context.secondWords))
        << " to "
        << titled(t.transition.to,
                  WordsFor(t.transition.to, context.secondWords, context.firstWords))
        << ": " << t.count << "</title>"
        << "<text x=\"" << kLabelWidth - 8 << "\" y=\"" << y + 15
        << "\" text-anchor=\"end\" class=\"label\">" << Arrow(t.transition) << "</text>"
        << "<rect x=\"" << kLabelWidth << "\" y=\"" << y + 3 << "\" width=\"" << bar
        << "\" height=\"" << kRowHeight - 6 << "\" class=\"bar\"/>"
        << "<text x=\"" << kLabelWidth + bar + 6 << "\" y=\"" << y + 15 << "\" class=\"count\">"
        << WithThousands(t.count) << "</text></g>\n";
  }
  out << "</svg>\n";
}

// The records written as error records, which neither side grouped.
void WriteNotCompared(std::ostream& out, const GroupStats& stats, const ReportContext& context) {
  // Without error records the whole section is left out, and the run's warnings with it.
  if (stats.errorRecords == 0) return;
  out << "<h2>Records not compared</h2>\n<p>" << WithThousands(stats.errorRecords)
      << (stats.errorRecords == 1 ? " record" : " records")
      << " could not be read or grouped. Such a record is the same error under both, which "
         "proves nothing, so it is not compared.</p>\n";
  if (context.warnings.empty()) return;
  out << "<p>The run's first warnings:</p>\n<ul>\n";
  for (const std::string& warning : context.warnings) out << "<li>" << Html(warning) << "</li>\n";
  out << "</ul>\n";
  // The context holds only the first warnings while the stats count them all: 25 warnings with 10
  // quoted give "and 15 more".
  if (stats.warnings > context.warnings.size()) {
    out << "<p>and " << WithThousands(stats.warnings - context.warnings.size()) << " more.</p>\n";
  }
}

// The money moved in all: what each side was paid, what moved, and its split.
void WriteMoneyMoved(std::ostream& out, const MoneyMoved& money, const ReportContext& context,
                     const MoneyTerms& terms) {
  // Escaped once here and then reused as markup in the sentences and row labels below.
  const std::string first = Html(context.sides.first);
  const std::string second = Html(context.sides.second);
  const int decimals = terms.decimals;
  const MoneyTotals total = money.total();
  out << "<h2>Money moved</h2>\n<p>Each spell is priced in " << Html(terms.currency) << ": under "
      << first << " with " << Html(terms.before) << ", under " << second << " with "
      << Html(terms.after) << ", and under " << second << " with " << Html(terms.before)
      << " again, so that what moved splits into what the new tables moved at the old prices "
         "and what the new prices moved.</p>\n<table>\n<tbody>\n";
  // The label is written as it comes, because callers build it from names escaped already; the
  // amount is plain text and is escaped here. A label with raw input in it must be escaped by its
  // caller.
  auto row = [&](std::string_view what, const std::string& amount) {
    out << "<tr><td>" << what << "</td><td class=\"n\">" << Html(amount) << "</td></tr>\n";
  };
  // The last two rows split the "Moved" row. By the page's own terms, 100 under the first side,
  // 110 under the second at the old prices and 115 at the new ones read as 15 moved, 10 by the
  // tables and 5 by the prices.
  row("Paid under " + first, AmountText(total.amounts[kBefore], decimals));
  row("Paid under " + second, AmountText(total.amounts[kAfter], decimals));
  row("Moved", MovedText(total.moved(), decimals));
  row("by the new tables at the old prices", MovedText(total.movedByTables(), decimals));
  row("by the new prices", MovedText(total.movedByPrices(), decimals));
  out << "</tbody>\n</table>\n";
  // One missing price in any of the three pricings brings up the sentence with all three counts,
  // zeros included.
  if (total.unpriced[kBefore] + total.unpriced[kAfter] + total.unpriced[kTablesAtOldPrices] > 0) {
    out << "<p>Spells without a price, counted as nothing: "
        << WithThousands(total.unpriced[kBefore]) << " under " << first << ", "
        << WithThousands(total.unpriced[kAfter]) << " under " << second << ", "
        << WithThousands(total.unpriced[kTablesAtOldPrices]) << " of " << second
        << "'s results at the old prices.</p>\n";
  }
  // Spells that kept their HRG have no row in the transitions table, so their share is told here;
  // without it the rows would not add up to the total above.
  const MoneyTotals& unchanged = money.unchanged();
  out << "<p>The " << WithThousands(unchanged.spells)
      << (unchanged.spells == 1 ? " spell" : " spells") << " whose HRG did not change moved "
      << Html(MovedText(unchanged.moved(), decimals)) << " ("
      << Html(MovedText(unchanged.movedByTables(), decimals)) << " by the tables, "
      << Html(MovedText(unchanged.movedByPrices(), decimals))
      << " by the prices); the transitions below moved the rest.</p>\n";
}

// The money cells of a transition's row: what its spells moved, and the split.
std::string MoneyCells(const MoneyTotals& totals, int decimals) {
  // The order of these three cells must match the money headings that WriteComparisonReport
  // writes.
  std::string cells;
  for (const int64_t minor : {totals.moved(), totals.movedByTables(), totals.movedByPrices()}) {
    cells += "<td class=\"n\">" + Html(MovedText(minor, decimals)) + "</td>";
  }
  return cells;
}

}  // namespace

void WriteComparisonReport(std::ostream& out, const ComparisonSummary& summary,
                           const ReportContext& context, const MoneyTerms* money) {
  const GroupStats& stats = summary.stats();
  const std::string first = Html(context.sides.first);
  const std::string second = Html(context.sides.second);
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<title>talvik compare: " << first << " and " << second << "</title>\n"
      << "<style>\n"
         "body{font-family:system-ui,sans-serif;margin:2em;color:#1c2430;max-width:60em}\n"
         "table{border-collapse:collapse;margin:1em 0}\n"
         "th,td{padding:.25em .8em;border-bottom:1px solid #d5dae1;text-align:left;"
         "vertical-align:top}\n"
         "td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}\n"
         ".words{display:block;color:#5a6472;font-size:.9em}\n"
         "td.spells{font-size:.9em}\n"
         "svg .bar{fill:#3b6ea5}svg text{font-size:13px;fill:#1c2430}\n"
         "svg .label{font-family:ui-monospace,monospace}\n"
         "</style>\n</head>\n<body>\n"
      << "<h1>HRG changes from " << first << " to " << second << "</h1>\n";
  if (!context.date.empty()) out << "<p>Compared on " << Html(context.date) << ".</p>\n";
  out << "<p>" << WithThousands(stats.records) << " records in "
      << WithThousands(stats.total().spells) << " spells; " << WithThousands(summary.changed())
      << " records in " << WithThousands(summary.changedSpells()) << " spells differ.</p>\n";
  WriteNotCompared(out, stats, context);

  out << "<h2>Records per grouping method</h2>\n<table>\n<thead><tr><th>Method</th>"
         "<th class=\"n\">Records</th><th class=\"n\">Spells</th>"
         "<th class=\"n\">Changed records</th><th class=\"n\">Changed spells</th>"
         "</tr></thead>\n<tbody>\n";
  // The rows come from the grouping stats, not from the changes, so a method in which nothing
  // changed still gets its row, with 0 in the changed columns.
  for (const auto& [name, c] : stats.modes) {
    out << "<tr><td>" << Html(name) << "</td><td class=\"n\">" << WithThousands(c.records)
        << "</td><td class=\"n\">" << WithThousands(c.spells) << "</td><td class=\"n\">"
        << WithThousands(summary.changed(name)) << "</td><td class=\"n\">"
        << WithThousands(summary.changedSpells(name)) << "</td></tr>\n";
  }
  out << "</tbody>\n</table>\n";
  if (money) WriteMoneyMoved(out, summary.money(), context, *money);

  const std::vector<TransitionCount> transitions = summary.transitions();
  out << "<h2>HRG transitions</h2>\n";
  // This early end has to close the body and page itself, and it keeps the empty list from
  // WriteChart.
  if (transitions.empty()) {
    out << "<p>No HRG changed.</p>\n</body>\n</html>\n";
    return;
  }
  out << "<p>The " << std::min(transitions.size(), kChartedTransitions) << " largest of "
      << WithThousands(transitions.size())
      << " transitions; the table below lists them all, with the first " << kSpellsShown
      << " spells of each (the transitions CSV names every one).</p>\n";
  WriteChart(out, transitions, context);
  out << "<table>\n<thead><tr><th>Under " << first << "</th><th>Under " << second
      << "</th><th class=\"n\">Count</th>";
  // The money of each transition, by its codes.
  std::map<std::pair<std::string, std::string>, MoneyTotals> moneyOf;
  // Stays empty when nothing was priced. The summary's money is a list of its own, so it is
  // matched to the counted transitions by the pair of codes, not by position.
  if (money) {
    out << "<th class=\"n\">Moved (" << Html(money->currency)
        << ")</th><th class=\"n\">by the tables</th><th class=\"n\">by the prices</th>";
    for (const TransitionMoney& t : summary.money().transitions()) {
      moneyOf[{t.transition.from, t.transition.to}] = t.totals;
    }
  }
  out << "<th>Spells</th></tr></thead>\n<tbody>\n";
  // Cells follow the headings above: both codes, count, the three money cells only if priced,
  // spells. A transition with no money entry gets a default MoneyTotals from the map's operator[],
  // so its row keeps the same number of cells.
  for (const TransitionCount& t : transitions) {
    out << "<tr>"
        << CodeCell(t.transition.from,
                    WordsFor(t.transition.from, context.firstWords, context.secondWords))
        << CodeCell(t.transition.to,
                    WordsFor(t.transition.to, context.secondWords, context.firstWords))
        << "<td class=\"n\">" << WithThousands(t.count) << "</td>"
        << (money ? MoneyCells(moneyOf[{t.transition.from, t.transition.to}], money->decimals) : "")
        << SpellsCell(t) << "</tr>\n";
  }
  out << "</tbody>\n</table>\n</body>\n</html>\n";
}

}  // namespace talvik::host
