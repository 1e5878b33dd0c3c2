#include "host/compare/comparison_report.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace talvik::host {

namespace {

constexpr int kLabelWidth = 220;
constexpr int kBarWidth = 420;
constexpr int kRowHeight = 22;
constexpr int kCountWidth = 90;

// Text for an element or an attribute value.
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Arrow(const HRGTransition& t) { return Escape(t.from) + " &#8594; " + Escape(t.to); }

void WriteChart(std::ostream& out, const std::vector<TransitionCount>& transitions) {
  const size_t shown = std::min(transitions.size(), kChartedTransitions);
  const uint64_t largest = transitions.front().count;
  const int width = kLabelWidth + kBarWidth + kCountWidth;
  const int height = static_cast<int>(shown) * kRowHeight + 4;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" << width
      << "\" height=\"" << height << "\" viewBox=\"0 0 " << width << ' ' << height
      << "\" aria-label=\"The " << shown << " largest HRG transitions\">\n";
  for (size_t i = 0; i < shown; ++i) {
    const TransitionCount& t = transitions[i];
    const int y = static_cast<int>(i) * kRowHeight + 2;
    const int bar = std::max(1, static_cast<int>(static_cast<double>(t.count) /
                                                 static_cast<double>(largest) * kBarWidth));
    out << "<g><title>" << Escape(t.transition.from) << " to " << Escape(t.transition.to) << ": "
        << t.count << "</title>"
        << "<text x=\"" << kLabelWidth - 8 << "\" y=\"" << y + 15
        << "\" text-anchor=\"end\" class=\"label\">" << Arrow(t.transition) << "</text>"
        << "<rect x=\"" << kLabelWidth << "\" y=\"" << y + 3 << "\" width=\"" << bar
        << "\" height=\"" << kRowHeight - 6 << "\" class=\"bar\"/>"
        << "<text x=\"" << kLabelWidth + bar + 6 << "\" y=\"" << y + 15 << "\" class=\"count\">"
        << WithThousands(t.count) << "</text></g>\n";
  }
  out << "</svg>\n";
}

}  // namespace

void WriteComparisonReport(std::ostream& out, const ComparisonSummary& summary,
                           const ComparisonSides& sides) {
  const GroupStats& stats = summary.stats();
  const std::string first = Escape(sides.first);
  const std::string second = Escape(sides.second);
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<title>talvik compare: " << first << " and " << second << "</title>\n"
      << "<style>\n"
         "body{font-family:system-ui,sans-serif;margin:2em;color:#1c2430;max-width:60em}\n"
         "table{border-collapse:collapse;margin:1em 0}\n"
         "th,td{padding:.25em .8em;border-bottom:1px solid #d5dae1;text-align:left}\n"
         "td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}\n"
         "svg .bar{fill:#3b6ea5}svg text{font-size:13px;fill:#1c2430}\n"
         "svg .label{font-family:ui-monospace,monospace}\n"
         "</style>\n</head>\n<body>\n"
      << "<h1>HRG changes from " << first << " to " << second << "</h1>\n"
      << "<p>" << WithThousands(stats.records) << " records in "
      << WithThousands(stats.total().spells) << " spells; " << WithThousands(summary.changed())
      << " records differ.</p>\n";

  out << "<h2>Records per grouping method</h2>\n<table>\n<thead><tr><th>Method</th>"
         "<th class=\"n\">Records</th><th class=\"n\">Spells</th><th class=\"n\">Changed</th>"
         "</tr></thead>\n<tbody>\n";
  for (const auto& [name, c] : stats.modes) {
    out << "<tr><td>" << Escape(name) << "</td><td class=\"n\">" << WithThousands(c.records)
        << "</td><td class=\"n\">" << WithThousands(c.spells) << "</td><td class=\"n\">"
        << WithThousands(summary.changed(name)) << "</td></tr>\n";
  }
  out << "</tbody>\n</table>\n";

  const std::vector<TransitionCount> transitions = summary.transitions();
  out << "<h2>HRG transitions</h2>\n";
  if (transitions.empty()) {
    out << "<p>No HRG changed.</p>\n</body>\n</html>\n";
    return;
  }
  out << "<p>The " << std::min(transitions.size(), kChartedTransitions) << " largest of "
      << WithThousands(transitions.size()) << " transitions; the table below lists them all.</p>\n";
  WriteChart(out, transitions);
  out << "<table>\n<thead><tr><th>Under " << first << "</th><th>Under " << second
      << "</th><th class=\"n\">Count</th></tr></thead>\n<tbody>\n";
  for (const TransitionCount& t : transitions) {
    out << "<tr><td>" << Escape(t.transition.from) << "</td><td>" << Escape(t.transition.to)
        << "</td><td class=\"n\">" << WithThousands(t.count) << "</td></tr>\n";
  }
  out << "</tbody>\n</table>\n</body>\n</html>\n";
}

}  // namespace talvik::host
