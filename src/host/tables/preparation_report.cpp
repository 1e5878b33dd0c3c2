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
  const std::string expected =
      std::to_string(layout.fieldCount) + (layout.moreFieldsAllowed ? " or more" : "");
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

CheckedPreparation PrepareChecked(TableSet& tables, bool allowDamaged) {
  CheckedPreparation result;
  std::string damage;
  for (const TableFileProblem& file : ScanTableSet(tables.directory())) {
    if (file.opened) damage.append("\n  ").append(file.path).append(": ").append(file.problem);
  }
  if (!damage.empty() && !allowDamaged) {
    result.verdict = PreparationVerdict::kDamaged;
    result.message = "the tables in " + tables.directory() + " are damaged" + damage + "\n  (" +
                     kAllowDamagedTablesOption + " uses them all the same)";
    return result;
  }
  if (!tables.prepare()) {
    result.message = DescribePreparation(tables.report(), tables.directory());
    return result;
  }
  result.verdict = PreparationVerdict::kReady;
  if (!damage.empty()) {
    result.message = "the tables in " + tables.directory() +
                     " are damaged and used all the same; what follows the damage is missing" +
                     damage;
  }
  return result;
}

}  // namespace talvik::host
