#include "host/report/unranked_values.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "host/csv/csv_codec.h"
#include "host/report/fired_rows.h"
#include "host/report/request_generator.h"
#include "host/tables/response_buffer.h"
#include "plugin/processor.h"
#include "refdata/table_key.h"
#include "refdata/table_layout.h"
#include "refdata/table_names.h"
#include "refdata/table_reader.h"
#include "refdata/table_writer.h"

namespace talvik::host {

namespace {

// Fewer ranked values than this say nothing of what a list is for.
constexpr size_t kFewestRankedValues = 2;

// The lists that rank every value of `values` but `value`, and not `value`.
std::vector<std::string> ListsRankingAllBut(const ReferenceData& data,
                                            const std::set<std::string>& values,
                                            const std::string& value) {
  std::vector<std::string> lists;
  for (const auto& entry : data.lists()) {
    const ValueList& ranks = entry.second;
    if (ranks.find(value) != ranks.end()) continue;
    if (std::all_of(values.begin(), values.end(), [&ranks, &value](const std::string& other) {
          return other == value || ranks.find(other) != ranks.end();
        })) {
      lists.push_back(entry.first);
    }
  }
  std::sort(lists.begin(), lists.end());
  return lists;
}

// The lists table as plain text with `value` ranked above every code of `list`.
std::string ListsWithValueRanked(const std::string& prefix, const ValueList& ranks,
                                 const std::string& list, const std::string& value) {
  int32_t highest = 0;
  for (const auto& entry : ranks) highest = std::max(highest, entry.second);
  std::string text;
  AppendCsvCell(text, list, ',');
  text += ',';
  AppendCsvCell(text, value, ',');
  text += ',' + std::to_string(highest + 1) + '\n';
  const TableLayout& layout = kTableLayouts[kListsTable];
  TableReader reader;
  if (!reader.open(prefix + std::string(layout.fileName), kTableKey,
                   {.skipFirstLine = layout.skipsFirstLine})) {
    return {};
  }
  for (int32_t count; (count = reader.nextRecord()) > 0;) {
    // The blanks that pad the cipher's last block are no record.
    if (!layout.accepts(count)) continue;
    const auto fields = reader.fields();
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) text += ',';
      AppendCsvCell(text, fields[i], ',');
    }
    text += '\n';
  }
  return text;
}

// A folder of its own for a copy of the tables, removed when it goes.
class TablesCopy {
 public:
  explicit TablesCopy(const std::string& prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "talvik-ranked-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    std::error_code failed;
    for (const TableLayout& layout : kTableLayouts) {
      std::filesystem::copy_file(prefix + std::string(layout.fileName),
                                 folder_ + "/" + std::string(layout.fileName), failed);
      if (failed) {
        // The folder and what was copied into it go too.
        remove();
        return;
      }
    }
  }
  ~TablesCopy() { remove(); }
  TablesCopy(const TablesCopy&) = delete;
  TablesCopy& operator=(const TablesCopy&) = delete;

  bool made() const { return !folder_.empty(); }
  std::string prefix() const { return folder_ + "/"; }

 private:
  void remove() {
    std::error_code failed;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, failed);
    folder_.clear();
  }

  std::string folder_;
};

bool Fires(IProcessor& processor, const std::string& request, const std::string& row) {
  ResponseBuffer buffer(processor, true);
  FiredRows fired;
  fired.countResponse(buffer.process(request.c_str()));
  return fired.rows().contains(row);
}

// Whether, with `value` ranked highest in `list`, a request fires `target`
// that does not fire it with the tables as they are.
bool FiresOnceRanked(const ReferenceData& data, const TableRow& target, const std::string& list,
                     const std::string& prefix, IProcessor& processor, const ModeInputs& inputs) {
  TablesCopy copy(prefix);
  if (!copy.made()) return false;
  const std::string lists = ListsWithValueRanked(prefix, *data.list(list), list, target.value);
  if (lists.empty() ||
      !WriteTableFile(copy.prefix() + std::string(kTableLayouts[kListsTable].fileName), lists,
                      kTableKey)) {
    return false;
  }
  ReferenceData ranked;
  try {
    if (!ranked.load(copy.prefix())) return false;
  } catch (const LoadError&) {
    return false;
  }
  Processor rankedProcessor;
  if (!rankedProcessor.Prepare(copy.prefix().c_str())) return false;
  // The requests for the rows of the target's hierarchy: a row read only
  // after another of the hierarchy fired is tried on their requests.
  const TableNames names(ranked);
  std::vector<TableRow> rows;
  for (TableRow& row : ListTableRows(ranked, names)) {
    if (!row.combination && row.hierarchy == target.hierarchy) rows.push_back(std::move(row));
  }
  RequestGenerator generator(rankedProcessor, inputs);
  const TestPack pack = generator.generate(rows, {});
  if (!pack.fired.rows().contains(target.name)) return false;
  return std::any_of(pack.requests.begin(), pack.requests.end(), [&](const std::string& request) {
    return Fires(rankedProcessor, request, target.name) && !Fires(processor, request, target.name);
  });
}

}  // namespace

UnreachableRows FindUnrankedRows(const ReferenceData& data, const std::vector<TableRow>& rows,
                                 const std::vector<std::string>& candidates,
                                 const std::string& prefix, IProcessor& processor,
                                 const ModeInputs& inputs) {
  UnreachableRows unranked;
  std::map<std::string_view, const TableRow*> byName;
  std::map<std::pair<std::string_view, std::string_view>, std::set<std::string>> valuesOf;
  for (const TableRow& row : rows) {
    if (row.combination) continue;
    byName.emplace(row.name, &row);
    valuesOf[{row.hierarchy, row.item}].insert(row.value);
  }
  for (const std::string& name : candidates) {
    auto found = byName.find(name);
    if (found == byName.end()) continue;
    const TableRow* target = found->second;
    const std::set<std::string>& values = valuesOf[{target->hierarchy, target->item}];
    if (values.size() < kFewestRankedValues + 1) continue;  // the target's and the others
    for (const std::string& list : ListsRankingAllBut(data, values, target->value)) {
      if (!FiresOnceRanked(data, *target, list, prefix, processor, inputs)) continue;
      unranked.emplace(
          name, std::string(kUnrankedReason) + ": " + list + " ranks every other " + target->item +
                    " value of " + target->hierarchy + " and not " + target->value +
                    ", and the row fires once it does: the step reads " + target->hierarchy + " " +
                    target->item + " only by the code ranked highest in " + list);
      break;
    }
  }
  return unranked;
}

}  // namespace talvik::host
