// talvik tariffs: inspects tariff sets. `check` lists every fault of a set
// with its file and line, `show` prints what a set prices an HRG at, and
// `diff` lists what changed from one set to another.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/text_table.h"
#include "host/pricing/tariff_diff.h"
#include "host/pricing/tariff_set.h"

namespace talvik::cli {
namespace {

// One object for all three subcommands: check and show read folder, show also reads hrg, and diff
// reads before and after.
struct TariffsOptions {
  std::string folder;
  std::string hrg;
  std::string before;
  std::string after;
};

const char kFooter[] = R"(Exit status
  0  the set is sound (check), prices the HRG (show), or the sets do not differ (diff)
  1  the set has faults, each listed with its file and line (check), does not price
     the HRG (show), or the sets differ (diff)
  2  the command was used wrongly
  3  a set has faults, so it cannot be shown or compared (show, diff): run
     talvik tariffs check on it)";

// A set with no single period is worded as valid for several. The result has no capital or full
// stop, because both callers put it inside a longer line.
std::string PeriodText(const host::TariffSet& set) {
  return set.singlePeriod() ? "valid " + set.singlePeriod()->text() : "valid for several periods";
}

// The set in `folder`, or none with its faults counted on standard error.
std::unique_ptr<host::TariffSet> LoadSound(const std::string& command, const std::string& folder) {
  // Relies on load recording at least one fault whenever it returns no set, as the message reads
  // the first element of the list. The caller gets a null pointer and has to test it.
  std::vector<host::TariffFault> faults;
  std::unique_ptr<host::TariffSet> set = host::TariffSet::load(folder, faults);
  if (!set) {
    // Gives the number of faults and the first of them, then points to the check command for the
    // rest, so that show and diff stay brief.
    std::cerr << "talvik tariffs " << command << ": " << folder << " has " << faults.size()
              << (faults.size() == 1 ? " fault" : " faults")
              << ", the first: " << faults.front().text() << "\n(talvik tariffs check " << folder
              << " lists them all)\n";
  }
  return set;
}

// Lists every fault first and then lets the set itself, not the length of the list, decide the
// result. Unlike LoadSound it prints to standard output, since the faults are what was asked for.
ExitStatus RunCheck(const TariffsOptions& options) {
  std::vector<host::TariffFault> faults;
  const std::unique_ptr<host::TariffSet> set = host::TariffSet::load(options.folder, faults);
  for (const host::TariffFault& fault : faults) std::cout << fault.text() << "\n";
  if (!set) {
    std::cout << "check failed: " << faults.size() << (faults.size() == 1 ? " fault" : " faults")
              << " in " << options.folder << "\n";
    return ExitStatus::kProblemsFound;
  }
  const host::TariffContents& contents = set->contents();
  const host::TariffManifest& manifest = contents.manifest;
  // Sums the set up from its contents in one line, so that a file read as empty shows as a count
  // of 0 even though the set is sound.
  std::cout << manifest.name << ": " << manifest.currency << " with " << manifest.decimals
            << " decimals, factors rounded " << host::RoundingRuleName(manifest.rounding) << "; "
            << contents.settings.size() << " setting rules, " << contents.prices.size()
            << " prices, " << contents.unbundled.size() << " unbundled prices, "
            << contents.factors.size() << " factors; " << PeriodText(*set) << "\n"
            << "the set is sound\n";
  return ExitStatus::kSuccess;
}

// Only 1 takes the singular: 1 gives "1 day", 0 gives "0 days" and 5 gives "5 days".
std::string Days(int days) { return std::to_string(days) + (days == 1 ? " day" : " days"); }

// Looks the HRG up among both the ordinary and the unbundled prices and prints a table for each
// kind that has rows. A set that cannot be loaded and an HRG without a price end with different
// statuses, so a script can tell them apart.
ExitStatus RunShow(const TariffsOptions& options) {
  const std::unique_ptr<host::TariffSet> set = LoadSound("show", options.folder);
  if (!set) return ExitStatus::kTablesFailed;
  const host::TariffManifest& manifest = set->manifest();
  const int decimals = manifest.decimals;
  // Both lists hold plain pointers that own nothing; set stays alive to the end of the function,
  // after their last use.
  const std::vector<const host::PriceRow*> prices = set->pricesOf(options.hrg);
  const std::vector<const host::UnbundledPrice*> unbundled = set->unbundledOf(options.hrg);
  // Absent means absent from both lists: an HRG that has just an unbundled price is still shown,
  // without the first table.
  if (prices.empty() && unbundled.empty()) {
    std::cout << manifest.name << " does not price " << options.hrg << "\n";
    return ExitStatus::kProblemsFound;
  }
  std::cout << options.hrg << " in " << manifest.name << " (" << manifest.currency << ")\n";
  if (!prices.empty()) {
    // The first row is the heading, and each row added below must have the same seven cells in the
    // same order.
    std::vector<std::vector<std::string>> rows{
        {"Setting", "Valid", "Base", "Trim point", "Per day beyond", "Short stay", "Line"}};
    for (const host::PriceRow* row : prices) {
      // Optional values that are missing become empty cells, so the columns stay in line. The
      // short stay cell tests only the days and then reads the price, so a row with days must have
      // a price too; a limit of 1 day starts the cell with "at most 1 day: ".
      rows.push_back({row->setting, row->valid.text(), row->base.grouped(decimals),
                      row->trimDays ? Days(*row->trimDays) : "",
                      row->perDay ? row->perDay->grouped(decimals) : "",
                      row->shortStayDays ? "at most " + Days(*row->shortStayDays) + ": " +
                                               row->shortStayPrice->grouped(decimals)
                                         : "",
                      std::to_string(row->line)});
    }
    PrintTextTable(std::cout, rows);
  }
  if (!unbundled.empty()) {
    std::cout << "unbundled, per unit:\n";
    std::vector<std::vector<std::string>> rows{{"Valid", "Unit price", "Line"}};
    for (const host::UnbundledPrice* row : unbundled) {
      // The line number, as in the table above, leads back to the row in the tariff set's own
      // file.
      rows.push_back(
          {row->valid.text(), row->unitPrice.grouped(decimals), std::to_string(row->line)});
    }
    PrintTextTable(std::cout, rows);
  }
  return ExitStatus::kSuccess;
}

// Compares two sound sets and, like the diff tool, returns 0 when they are the same and 1 when
// they differ; a set that cannot be loaded gives kTablesFailed instead.
ExitStatus RunDiff(const TariffsOptions& options) {
  const std::unique_ptr<host::TariffSet> before = LoadSound("diff", options.before);
  const std::unique_ptr<host::TariffSet> after = LoadSound("diff", options.after);
  // Tested only after both sets have been loaded, so that faults in both are reported in the same
  // run.
  if (!before || !after) return ExitStatus::kTablesFailed;
  std::cout << "A: " << options.before << " (" << before->manifest().name << "), "
            << PeriodText(*before) << "\n"
            << "B: " << options.after << " (" << after->manifest().name << "), "
            << PeriodText(*after) << "\n";
  const std::vector<host::TariffChange> changes = host::DiffTariffSets(*before, *after);
  // Indexed by the numeric value of Kind, so the enumerators must lie between 0 and 2; another
  // kind would need a larger array and a word of its own below.
  size_t counts[3] = {0, 0, 0};
  for (const host::TariffChange& change : changes) {
    using Kind = host::TariffChange::Kind;
    // Any kind other than added or removed is worded as changed.
    const char* word = change.kind == Kind::kAdded     ? "added"
                       : change.kind == Kind::kRemoved ? "removed"
                                                       : "changed";
    ++counts[static_cast<size_t>(change.kind)];
    std::cout << word << " " << change.what << "\n";
    // A side with no text is left out, so a change that has both prints an A line and a B line and
    // one that has a single side prints just that.
    if (!change.before.empty()) std::cout << "  A: " << change.before << "\n";
    if (!change.after.empty()) std::cout << "  B: " << change.after << "\n";
  }
  if (changes.empty()) {
    std::cout << "no differences\n";
    return ExitStatus::kSuccess;
  }
  // The total comes from the list and the three parts from the counters: two changed prices and
  // one added give "3 differences: 2 changed, 1 added, 0 removed".
  std::cout << changes.size() << (changes.size() == 1 ? " difference: " : " differences: ")
            << counts[static_cast<size_t>(host::TariffChange::Kind::kChanged)] << " changed, "
            << counts[static_cast<size_t>(host::TariffChange::Kind::kAdded)] << " added, "
            << counts[static_cast<size_t>(host::TariffChange::Kind::kRemoved)] << " removed\n";
  return ExitStatus::kProblemsFound;
}

}  // namespace

void AddTariffsCommand(CLI::App& app, ExitStatus& status) {
  // Owned jointly by the three callbacks, which run after this function has returned; status is
  // held by reference and has to outlive them.
  auto options = std::make_shared<TariffsOptions>();
  CLI::App* tariffs = app.add_subcommand(
      "tariffs", "Check, show and compare tariff sets (folders of plain CSV, see docs/tariffs.md)");
  tariffs->footer(kFooter);
  // Requires exactly one of check, show and diff, so a bare "talvik tariffs" is refused as wrong
  // use.
  tariffs->require_subcommand(1);

  CLI::App* check = tariffs->add_subcommand(
      "check",
      "Read a tariff set and list every fault with its file and line: a missing column, an "
      "unreadable or negative price, overlapping validity, a duplicate row, an HRG priced twice "
      "for one setting and date, a checksum that does not match (exit status 1 when any)");
  check->add_option("DIR", options->folder, "Folder of the tariff set")->required();
  check->callback([options, &status] { status = RunCheck(*options); });

  CLI::App* show = tariffs->add_subcommand(
      "show",
      "Print every price a tariff set gives an HRG: per setting and period, and per unit "
      "when it is unbundled");
  // The folder comes before the HRG on the command line because positional arguments are filled in
  // the order they are added.
  show->add_option("DIR", options->folder, "Folder of the tariff set")->required();
  show->add_option("HRG", options->hrg, "The HRG, such as FF26B")->required();
  show->callback([options, &status] { status = RunShow(*options); });

  CLI::App* diff = tariffs->add_subcommand(
      "diff",
      "List what changed from tariff set A to B: the manifest, the setting rules, and each price, "
      "unbundled price and factor added, removed or changed (validity dates aside)");
  // The order sets the direction of the comparison: A is the earlier state and B the later one,
  // matching the "A:" and "B:" labels that RunDiff prints.
  diff->add_option("A", options->before, "Folder of the first set")->required();
  diff->add_option("B", options->after, "Folder of the second set")->required();
  diff->callback([options, &status] { status = RunDiff(*options); });
}

}  // namespace talvik::cli
