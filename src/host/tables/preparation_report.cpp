/*
 * Checks a table set before and after it prepares and words what is wrong with it. PrepareChecked
 * drives this: it scans the files, prepares the set, then looks at what the modes missed, and
 * either check refuses the set unless damage is allowed. A failed preparation is worded by
 * DescribePreparation instead. Both the failure text and the miss check trace a problem back to
 * its file by the table name the wording ends with, so those wordings and the matching here must
 * agree.
 */
#include "host/tables/preparation_report.h"

#include "refdata/table_key.h"
#include "refdata/table_layout.h"
#include "refdata/table_scan.h"

namespace talvik::host {

namespace {

// What is wrong with a file that opened, or empty when it loads whole.
std::string DescribeScan(const TableScan& scan, const TableLayout& layout) {
  if (scan.clean()) return "";
  if (!scan.wholeBlocks()) {
    return "is not a whole number of cipher blocks (" + std::to_string(scan.fileSize) +
           " bytes): truncated or damaged";
  }
  // With every record loadable no field count is at fault, which leaves the missing line feed at
  // the end to report.
  if (scan.loadable == scan.records) {
    return "ends inside record " + std::to_string(scan.records) +
           " (no line feed ends it): truncated or damaged";
  }
  const std::string expected =
      std::to_string(layout.fieldCount) + (layout.moreFieldsAllowed ? " or more" : "");
  // The bad record itself is not counted as ignored: with 20 records and 11 loadable, record 12 is
  // named and 20 - 11 - 1 = 8 later ones are ignored.
  const int64_t ignored = scan.records - scan.loadable - 1;
  return "record " + std::to_string(scan.loadable + 1) + " has " +
         std::to_string(scan.stopFieldCount) +
         (scan.stopFieldCount == 1 ? " field where " : " fields where ") + expected +
         " are expected; loading stops there" +
         (ignored > 0
              ? " and " + std::to_string(ignored) +
                    (ignored == 1 ? " later record is ignored" : " later records are ignored")
              : "") +
         " (damaged, truncated or enciphered with another key?)";
}

// The table that `text` says lacks something: a miss as the reference data
// records it ends "(Table)", a loader's detail "which Table does not hold".
// Null when it names none.
const TableLayout* LackingTable(std::string_view text) {
  for (const TableLayout& layout : kTableLayouts) {
    const std::string name(layout.name);
    // Only the end of the text counts, and the bracket or "which " before the name keeps one
    // table's name from matching as the tail of a longer one.
    if (text.ends_with("(" + name + ")") || text.ends_with("which " + name + " does not hold")) {
      return &layout;
    }
  }
  return nullptr;
}

// The files that lack what `texts` name, in loading order.
std::vector<const TableLayout*> LackingTables(const std::vector<std::string_view>& texts) {
  std::vector<const TableLayout*> tables;
  // Looping over the layouts first gives table order rather than text order, and the break lists a
  // table once however many texts name it.
  for (const TableLayout& layout : kTableLayouts) {
    for (std::string_view text : texts) {
      if (LackingTable(text) != &layout) continue;
      tables.push_back(&layout);
      break;
    }
  }
  return tables;
}

}  // namespace

std::string DescribePreparation(const PrepareReport& report, std::string_view directory) {
  std::string text = "the tables in ";
  text.append(directory).append(" did not prepare");
  for (const std::string& file : report.missingFiles) {
    text.append("\n  cannot open ").append(directory).append(file);
  }
  if (!report.loaderMessage.empty())
    text.append("\n  loading stopped: ").append(report.loaderMessage);
  if (!report.loaderDetail.empty()) text.append("\n    that is: ").append(report.loaderDetail);
  for (size_t i = 0; i < report.failedModes.size(); ++i) {
    text.append("\n  mode ").append(report.failedModes[i]).append(" did not prepare");
    // Misses pair with failed modes by index. The bounds test comes first because the list of
    // misses may be the shorter one.
    if (i >= report.failedModeMisses.size() || report.failedModeMisses[i].empty()) continue;
    text.append(": it found no");
    const std::vector<std::string>& misses = report.failedModeMisses[i];
    for (size_t j = 0; j < misses.size(); ++j) {
      text.append(j == 0 ? " " : ", no ").append(misses[j]);
    }
  }
  if (!report.failedModes.empty()) {
    text.append(
        "\n    (a mode that did not prepare lacks a hierarchy, trigger item, list or rule set "
        "it needs in these tables; its answers are not to be trusted)");
  }
  // A table cut short on a record's end deciphers whole: what it lost is what
  // the rest of the set names and does not find.
  std::vector<std::string_view> named = {report.loaderDetail};
  // The views point into the report's own strings, which outlive them here. An empty loader detail
  // names no table, since the endings tested are never empty.
  for (const std::vector<std::string>& misses : report.failedModeMisses) {
    named.insert(named.end(), misses.begin(), misses.end());
  }
  for (const TableLayout* table : LackingTables(named)) {
    text.append("\n  ")
        .append(directory)
        .append(table->fileName)
        .append(" lacks what is named above (cut short?)");
  }
  return text;
}

std::vector<TableFileProblem> ScanTableSet(std::string_view directory) {
  std::vector<TableFileProblem> problems;
  for (const TableLayout& layout : kTableLayouts) {
    TableFileProblem file;
    file.path = std::string(directory) + std::string(layout.fileName);
    const TableScan scan = ScanTable(file.path, layout, kTableKey);
    file.opened = scan.opened;
    file.problem = scan.opened ? DescribeScan(scan, layout) : "cannot be opened";
    if (!file.problem.empty()) problems.push_back(std::move(file));
  }
  return problems;
}

std::vector<TableFileProblem> IncompleteModeProblems(const PrepareReport& report,
                                                     std::string_view directory) {
  std::vector<TableFileProblem> problems;
  for (size_t i = 0; i < report.incompleteModes.size(); ++i) {
    const std::vector<std::string>& misses = report.incompleteModeMisses[i];
    for (const TableLayout& layout : kTableLayouts) {
      // Cut from the end of a miss, space included: "X (T)" less the 4 characters of " (T)" leaves
      // "X", giving "holds no X". This relies on misses being worded that way.
      const std::string suffix = " (" + std::string(layout.name) + ")";
      std::string lacking;
      for (const std::string& miss : misses) {
        if (LackingTable(miss) != &layout) continue;
        lacking.append(lacking.empty() ? "holds no " : ", no ")
            .append(miss, 0, miss.size() - suffix.size());
      }
      if (lacking.empty()) continue;
      problems.push_back(TableFileProblem{
          std::string(directory) + std::string(layout.fileName), true,
          lacking + "; mode " + report.incompleteModes[i] + " goes without (cut short?)"});
    }
  }
  return problems;
}

namespace {

// Expects `damage` to begin with a line break, as the entries built below do, since nothing else
// parts it from the first line.
CheckedPreparation Refused(const std::string& directory, const std::string& damage) {
  return {PreparationVerdict::kDamaged, "the tables in " + directory + " are damaged" + damage +
                                            "\n  (" + kAllowDamagedTablesOption +
                                            " uses them all the same)"};
}

}  // namespace

CheckedPreparation PrepareChecked(TableSet& tables, bool allowDamaged) {
  CheckedPreparation result;
  std::string damage;
  for (const TableFileProblem& file : ScanTableSet(tables.directory())) {
    // A file that cannot be opened does not count as damage; it is passed over here and left to
    // the preparation.
    if (file.opened) damage.append("\n  ").append(file.path).append(": ").append(file.problem);
  }
  // Refusing here leaves the set unprepared.
  if (!damage.empty() && !allowDamaged) return Refused(tables.directory(), damage);
  if (!tables.prepare()) {
    result.message = DescribePreparation(tables.report(), tables.directory());
    return result;
  }
  // Misses are known only after preparing. Without `allowDamaged` the text is still empty at this
  // point, so a refusal below names only these files, and comes when the set is already prepared.
  for (const TableFileProblem& file : IncompleteModeProblems(tables.report(), tables.directory())) {
    damage.append("\n  ").append(file.path).append(": ").append(file.problem);
  }
  if (!damage.empty() && !allowDamaged) return Refused(tables.directory(), damage);
  result.verdict = PreparationVerdict::kReady;
  if (!damage.empty()) {
    result.message = "the tables in " + tables.directory() +
                     " are damaged and used all the same; what follows the damage is missing" +
                     damage;
  }
  return result;
}

}  // namespace talvik::host
