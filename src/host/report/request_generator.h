// RequestGenerator: synthetic requests (no patient data: every value is a
// schema default or a code of the tables) that between them fire every row
// of a table set that the generator can reach, for a test pack of the set.
// For each row not yet fired it builds a one-episode request: the row's
// trigger value put where a grouping method reads it (a list's first
// element, its parts in order, a single item, a lettered pair of lists, or
// left to a request that already gives it, for a row keyed by an HRG), then
// each rule of the row's gate and set made to hold (a code of its list in
// the positions it reads, codes whose values reach its sum with the least to
// spare, a code after the trigger; for an item the grouper works out from
// others, the input that gives it, found by asking the grouper). The
// grouper itself, explaining each try, says whether the row fired; when an
// earlier row of the same value fired instead, one of its rules that the row
// does not need is made to fail and the request tried again. Where a row's
// value was once placed is tried first for its hierarchy.
#ifndef TALVIK_HOST_REPORT_REQUEST_GENERATOR_H_
#define TALVIK_HOST_REPORT_REQUEST_GENERATOR_H_

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "host/report/coverage_table.h"
#include "host/report/fired_rows.h"
#include "host/report/mode_inputs.h"
#include "host/report/request_draft.h"
#include "host/report/table_rows.h"
#include "host/tables/response_buffer.h"
#include "talvik/talvik.h"

namespace talvik::host {

struct TestPack {
  std::vector<std::string> requests;  // JSON lines, Ids "TG-1", "TG-2", ...
  FiredRows fired;                    // what they fire, by the grouper's explanations
  // Rows neither fired nor unreachable: what the generator could not reach.
  std::vector<std::string> notReached;
};

class RequestGenerator {
 public:
  // `processor` is prepared with the tables `inputs` is the schema of; both
  // must outlive the generator.
  RequestGenerator(IProcessor& processor, const ModeInputs& inputs);

  // Requests for the rows, in their order; the rows in `unreachable` are not
  // tried.
  TestPack generate(const std::vector<TableRow>& rows, const UnreachableRows& unreachable);

 private:
  enum class SlotKind { kNone, kSingle, kListFirst, kListParts, kLettered };
  struct Slot {
    SlotKind kind;
    std::string mode;
    std::string item;
  };
  // Where the trigger value went: the list and the positions it fills.
  struct Placement {
    std::string list;
    size_t index = 0;
    size_t count = 0;
  };

  bool place(RequestDraft& draft, const Slot& slot, const std::string& value,
             Placement& placement) const;
  // Makes `rule` hold on the draft whose `trigger` value went to `placement`;
  // `attempt` picks other codes each time.
  bool apply(RequestDraft& draft, const RuleDef& rule, const Placement& placement,
             const std::string& trigger, size_t attempt);
  // Makes `rule` fail without touching what `keep` (the target's rules) read.
  void breakRule(RequestDraft& draft, const RuleDef& rule, const Placement& placement,
                 const std::vector<const RuleDef*>& keep);
  enum class TargetKind { kNone, kSingle, kList, kDerived };
  struct Target {
    TargetKind kind;
    std::string item;  // the input item, or the derived one
  };
  Target targetOf(const std::string& mode, const std::string& item) const;
  // The input item of `mode` that the grouper copies into element `position`
  // of the item `derived` (or into it, -1, a single item), found by asking
  // the grouper for `derived` with each input changed in turn.
  std::optional<std::string> inputFor(const std::string& mode, const std::string& derived,
                                      int position);
  // Puts `codes` into the list at position `at`, filling the positions
  // before it with a code of `from` (when given) other than theirs.
  void putInList(RequestDraft& draft, const std::string& list, size_t at,
                 const std::vector<std::string>& codes, const ValueList* from) const;
  // A required list the draft leaves empty gets a value a request grouped
  // without an error had in it (a valid primary diagnosis), so that the
  // request groups to a result and not the error HRG.
  void fillRequiredLists(RequestDraft& draft) const;
  void learnFillers(const RequestDraft& draft, std::string_view response);
  // Groups the draft, explained; the rows it fired.
  FiredRows fire(const RequestDraft& draft, std::string& response);
  // Tries to make `row` fire from `draft` with its value placed by `slot`;
  // `requireSuccess`: only in a request that groups without an error.
  bool tryRow(const TableRow& row, const Slot& slot, RequestDraft draft,
              const std::map<std::string, const TableRow*>& byName, bool requireSuccess,
              std::string& request, std::string& response, FiredRows& fired);

  void generatePass(const std::vector<TableRow>& rows, const UnreachableRows& unreachable,
                    const std::map<std::string, const TableRow*>& byName, TestPack& pack);

  const ModeInputs& inputs_;
  ResponseBuffer buffer_;
  std::vector<Slot> slots_;
  std::map<std::pair<std::string, std::string>, std::vector<size_t>> learned_;
  std::map<std::tuple<std::string, std::string, int>, std::optional<std::string>> derived_;
  // Requests made so far with their responses: the bases for rows keyed by
  // what a grouping gave (an HRG).
  std::vector<std::pair<RequestDraft, std::string>> grouped_;
  // The items and positions (-1 for a single item) the rules of the row being
  // tried have set, which breaking an earlier row's rule leaves alone.
  std::set<std::pair<std::string, int>> fixed_;
  // Per method, a first value for each list that a request grouped without
  // an error had.
  std::map<std::string, std::map<std::string, std::string>> fillers_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_REPORT_REQUEST_GENERATOR_H_
