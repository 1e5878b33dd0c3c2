/*
 * Turns a tariff folder into checked contents and appends a fault for each problem found on the
 * way. The manifest comes first, because its decimals and checksums are needed for the files after
 * it; settings come before prices, because a price row must name a setting that some rule gives.
 * Each row passes through a RowReader, which parses cells and remembers whether the row is still
 * sound, and only sound rows are stored. Prices, unbundled prices and factors also pass a
 * ValidityIndex, which refuses a second price for the same key and day. Reading goes on after a
 * fault, so one run reports as many as possible.
 */
#include "host/pricing/tariff_reader.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

#include "host/pricing/file_checksum.h"
#include "host/pricing/pricing_unit.h"
#include "host/pricing/tariff_csv.h"
#include "host/pricing/tariff_layout.h"

namespace talvik::host {
namespace {

namespace fs = std::filesystem;

// The error_code overload reports a missing or unreachable path as false instead of throwing, and
// a folder under the expected name is refused too. An empty file is read successfully as no bytes.
bool ReadWholeFile(const fs::path& path, std::string& bytes) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return false;
  // Binary mode keeps line endings as they are on disk, which matters because the checksum is
  // taken over these same bytes.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

// HRG and provider codes: capital letters and digits, as the grouper writes them.
bool IsCode(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

std::optional<int> WholeNumber(std::string_view text) {
  // Five digits at most keep the value at or below 99999, so the sum below cannot overflow an int.
  // Signs, spaces and decimal points are refused, while leading zeros pass: "007" gives 7.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The cells of one row read as values; each cell that is not what its column
// holds is a fault on the row's line.
class RowReader {
 public:
  // Holds references to the path, the row and the fault list, so it must not outlive them; the
  // callers make one per row inside their loops.
  RowReader(const std::string& path, const TariffCsvRow& row, std::vector<TariffFault>& faults)
      : path_(path), row_(row), faults_(faults) {}

  const std::string& cell(size_t column) const { return row_.cells[column]; }
  // Turns false at the row's first fault and never back. Callers go on checking after a fault, to
  // report the row's other faults as well, and ask this before they store anything.
  bool sound() const { return sound_; }
  void fault(std::string reason) {
    faults_.push_back({path_, row_.line, std::move(reason)});
    sound_ = false;
  }

  // A code of the column `name`; a fault when it is empty or not a code.
  std::string code(size_t column, std::string_view name) {
    const std::string& text = cell(column);
    if (text.empty()) {
      fault(std::string(name) + " is empty");
    } else if (!IsCode(text)) {
      fault(std::string(name) + " \"" + text + "\" is not a code of capital letters and digits");
    }
    // The text comes back even after a fault, so that later messages can quote it; the row is kept
    // out by sound().
    return text;
  }

  // Both dates are read before either is judged, so a row with two bad dates gets two faults. An
  // empty ValidTo means a range without an end, whereas an empty ValidFrom is a fault.
  std::optional<DateRange> validity(size_t fromColumn, size_t toColumn) {
    const std::optional<TariffDate> from = date(fromColumn, "ValidFrom", true);
    const std::optional<TariffDate> to = date(toColumn, "ValidTo", false);
    // An absent `to` has two causes: an empty cell, which is allowed, and an unreadable date,
    // already reported by date(). Looking at the cell again tells them apart, so that a mistyped
    // end date does not become an open end.
    if (!from || (!cell(toColumn).empty() && !to)) return std::nullopt;
    // Equal dates pass, so a range may start and end on the same day.
    if (to && *to < *from) {
      fault("ValidTo " + to->iso() + " is before ValidFrom " + from->iso());
      return std::nullopt;
    }
    return DateRange{*from, to};
  }

  // An amount of money, nothing for an empty cell; a fault when it is not an
  // amount of `decimals` decimals or is negative.
  std::optional<Money> amount(size_t column, std::string_view name, int decimals) {
    const std::string& text = cell(column);
    if (text.empty()) return std::nullopt;
    const std::optional<Money> money = Money::parse(text, decimals);
    if (!money) {
      fault(std::string(name) + " \"" + text + "\" is not an amount with at most " +
            std::to_string(decimals) + " decimals");
    } else if (money->minor() < 0) {
      fault(std::string(name) + " " + text + " is negative");
      // Without a value, later comparisons such as short stay against base are skipped, and the
      // row gets no second fault for the same cell.
      return std::nullopt;
    }
    return money;
  }

  // An empty cell gives nothing and no fault, since the column is optional; the caller checks
  // whether its partner column is filled.
  std::optional<int> days(size_t column, std::string_view name) {
    const std::string& text = cell(column);
    if (text.empty()) return std::nullopt;
    const std::optional<int> value = WholeNumber(text);
    if (!value) fault(std::string(name) + " \"" + text + "\" is not a whole number of days");
    return value;
  }

 private:
  std::optional<TariffDate> date(size_t column, std::string_view name, bool required) {
    const std::string& text = cell(column);
    if (text.empty()) {
      if (required) fault(std::string(name) + " is empty");
      return std::nullopt;
    }
    const std::optional<TariffDate> day = TariffDate::parseIso(text);
    if (!day) fault(std::string(name) + " \"" + text + "\" is not a date written YYYY-MM-DD");
    return day;
  }

  const std::string& path_;
  const TariffCsvRow& row_;
  std::vector<TariffFault>& faults_;
  bool sound_ = true;
};

// The rows read so far under each key (an HRG in a setting, a provider), so
// that a row that repeats one, or prices the same key on a day another row
// does, is a fault.
class ValidityIndex {
 public:
  // False, with a fault on the row, when it conflicts with an earlier one of
  // `key`; `what` says what the row prices ("FF26B in elective").
  bool admit(const std::string& key, const std::string& what, const DateRange& valid,
             RowReader& reader, const TariffCsvRow& row) {
    // Creates an empty list the first time a key is seen, so a key's first row is always admitted.
    std::vector<Earlier>& earlier = byKey_[key];
    for (const Earlier& other : earlier) {
      // The tests run from the narrowest to the widest, because a repeated row also has the same
      // validity as the earlier one. The first match gives the most exact message and ends the
      // search, so a refused row gets one fault here.
      if (other.cells == row.cells) {
        reader.fault("repeats line " + std::to_string(other.line));
        return false;
      }
      if (other.valid == valid) {
        reader.fault("prices " + what + " a second time for " + valid.text() + " (line " +
                     std::to_string(other.line) + ")");
        return false;
      }
      if (other.valid.overlaps(valid)) {
        reader.fault("prices " + what + " for " + valid.text() + ", which overlaps " +
                     other.valid.text() + " on line " + std::to_string(other.line));
        return false;
      }
    }
    // Only admitted rows are remembered, so later rows are compared with those that were kept and
    // not with refused ones.
    earlier.push_back({valid, row.line, row.cells});
    return true;
  }

 private:
  struct Earlier {
    DateRange valid;
    size_t line;
    std::vector<std::string> cells;
  };
  std::unordered_map<std::string, std::vector<Earlier>> byKey_;
};

// Holds what the files share while they are read: the manifest, and the kind of each setting. It
// serves for one read(), which moves the contents out at the end.
class FolderReader {
 public:
  FolderReader(const std::string& folder, std::vector<TariffFault>& faults)
      : folder_(folder), faults_(faults) {}

  TariffContents read() {
    std::error_code error;
    if (!fs::is_directory(folder_, error)) {
      faults_.push_back({folder_.string(), 0, "is not a folder"});
      // Stops here with empty contents, as otherwise every file of the set would be reported as
      // unreadable too.
      return {};
    }
    readManifest();
    // The order of kTariffFiles matters: readSettings fills settingModes_, which readPrices looks
    // up. If settings.csv cannot be read, the map stays empty and every price row is faulted for
    // its setting.
    for (size_t i = 0; i < kTariffFiles.size(); ++i) {
      std::string bytes;
      const fs::path path = folder_ / kTariffFiles[i].fileName;
      if (!ReadWholeFile(path, bytes)) {
        faults_.push_back({path.string(), 0, "cannot be read"});
        continue;
      }
      // A wrong checksum is reported but does not stop the reading, so the rows of a changed file
      // are still checked.
      checkChecksum(kTariffFiles[i].fileName, bytes);
      const std::vector<TariffCsvRow> rows =
          ReadTariffCsv(bytes, kTariffFiles[i], path.string(), faults_);
      // The index is cast to TariffFileIndex, so that enum and kTariffFiles must keep the same
      // order; otherwise rows would go to a method that expects other columns.
      switch (static_cast<TariffFileIndex>(i)) {
        case kSettingsFile:
          readSettings(path.string(), rows);
          break;
        case kPricesFile:
          readPrices(path.string(), rows);
          break;
        case kUnbundledFile:
          readUnbundled(path.string(), rows);
          break;
        case kFactorsFile:
          readFactors(path.string(), rows);
          break;
      }
    }
    return std::move(contents_);
  }

 private:
  // The manifest is read by key, in any row order. A value that fails its check leaves Decimals or
  // Rounding at the default, 2 or half-up, so that the files after it can still be read.
  void readManifest() {
    manifestPath_ = (folder_ / kManifestFileName).string();
    std::string bytes;
    if (!ReadWholeFile(manifestPath_, bytes)) {
      faults_.push_back({manifestPath_, 0, "cannot be read"});
      return;
    }
    TariffManifest& manifest = contents_.manifest;
    std::map<std::string, size_t> keyLines;
    for (const TariffCsvRow& row : ReadTariffCsv(bytes, kManifestLayout, manifestPath_, faults_)) {
      RowReader reader(manifestPath_, row, faults_);
      const std::string& key = row.cells[ManifestColumn::kKey];
      const std::string& value = row.cells[ManifestColumn::kValue];
      const std::string& checksum = row.cells[ManifestColumn::kChecksum];
      // File rows are handled before the duplicate test, because this key may occur once for each
      // file while the others may occur only once.
      if (key == "File") {
        readManifestFile(reader, row);
        continue;
      }
      if (!checksum.empty()) reader.fault("only a File row has a checksum");
      // When the key is already there, emplace changes nothing and `place` points to the first
      // entry, whose line the message names. The first value stands.
      if (const auto [place, added] = keyLines.emplace(key, row.line); !added) {
        reader.fault(key + " is given a second time (line " + std::to_string(place->second) + ")");
        continue;
      }
      if (key == "Name") {
        if (value.empty()) reader.fault("the Name is empty");
        manifest.name = value;
      } else if (key == "Currency") {
        // IsCode also lets digits through, so they are excluded separately: "EUR" passes, "EU1"
        // does not.
        if (value.size() != 3 || !IsCode(value) ||
            value.find_first_of("0123456789") != std::string::npos) {
          reader.fault("the Currency \"" + value + "\" is not a code of three capital letters");
        }
        manifest.currency = value;
      } else if (key == "Decimals") {
        const std::optional<int> decimals = WholeNumber(value);
        if (!decimals || *decimals > Money::kMaxDecimals) {
          reader.fault("Decimals \"" + value + "\" is not a whole number from 0 to " +
                       std::to_string(Money::kMaxDecimals));
        } else {
          manifest.decimals = *decimals;
        }
      } else if (key == "Rounding") {
        if (const std::optional<RoundingRule> rule = ParseRoundingRule(value)) {
          manifest.rounding = *rule;
        } else {
          reader.fault("the Rounding \"" + value + "\" is none of half-up, half-even, down and up");
        }
      } else {
        reader.fault("the key \"" + key + "\" is none of Name, Currency, Decimals, Rounding, File");
      }
    }
    // Decimals is not required, as it has a default. A required key whose value was faulty still
    // counts as given, so it is not reported a second time as missing.
    for (const std::string_view required : {"Name", "Currency", "Rounding"}) {
      if (!keyLines.contains(std::string(required))) {
        faults_.push_back({manifestPath_, 0, "gives no " + std::string(required)});
      }
    }
    // A file the manifest leaves out is faulted here, yet read() still reads it; it merely has no
    // checksum to be compared with.
    for (const TariffFileLayout& layout : kTariffFiles) {
      bool listed = false;
      for (const ManifestFile& file : manifest.files)
        listed = listed || file.name == layout.fileName;
      if (!listed) {
        faults_.push_back({manifestPath_, 0, "lists no File " + std::string(layout.fileName)});
      }
    }
  }

  void readManifestFile(RowReader& reader, const TariffCsvRow& row) {
    const std::string& name = row.cells[ManifestColumn::kValue];
    const std::string& checksum = row.cells[ManifestColumn::kChecksum];
    bool known = false;
    for (const TariffFileLayout& layout : kTariffFiles) known = known || layout.fileName == name;
    if (!known) {
      reader.fault("the File \"" + name + "\" is no file of a tariff set");
      return;
    }
    for (const ManifestFile& file : contents_.manifest.files) {
      if (file.name == name) {
        reader.fault("lists " + name + " a second time (line " + std::to_string(file.line) + ")");
        return;
      }
    }
    if (!IsChecksumText(checksum)) {
      reader.fault("the Checksum of " + name + " \"" + checksum +
                   "\" is not eight lower-case hex digits");
    }
    // The file is recorded even when its checksum is malformed, so that it is not also reported as
    // unlisted; checkChecksum passes over such an entry.
    contents_.manifest.files.push_back({name, checksum, row.line});
  }

  void checkChecksum(std::string_view fileName, std::string_view bytes) {
    for (const ManifestFile& file : contents_.manifest.files) {
      if (file.name != fileName || !IsChecksumText(file.checksum)) continue;
      const std::string actual = FileChecksum(bytes);
      if (actual != file.checksum) {
        // The fault points to the manifest's line for the file and not to the file itself, because
        // that is where the listed checksum stands.
        faults_.push_back({manifestPath_, file.line,
                           file.name + " has the checksum " + actual + ", not " + file.checksum +
                               " as listed: the file was changed after the manifest"});
      }
    }
  }

  void readSettings(const std::string& path, const std::vector<TariffCsvRow>& rows) {
    // Where each mode's rule for a setting began, and which rule of a mode
    // holds always, for the rows that come after it.
    std::map<std::pair<std::string, std::string>, size_t> ruleLines;
    // Maps a mode to the line of its rule without conditions, after which no further rule of that
    // mode is accepted.
    std::map<std::string, size_t> unconditional;
    // Collects the modes that use each setting, to keep APC settings apart from the others and, at
    // the end, to derive settingModes_.
    std::map<std::string, std::set<std::string>> modesOfSetting;
    for (const TariffCsvRow& row : rows) {
      RowReader reader(path, row, faults_);
      const std::string& mode = row.cells[SettingColumn::kMode];
      const std::string& setting = row.cells[SettingColumn::kSetting];
      const std::string& item = row.cells[SettingColumn::kItem];
      const std::string& values = row.cells[SettingColumn::kValues];
      if (ModePricingOf(mode) == nullptr) {
        reader.fault("the Mode \"" + mode + "\" is none of APC, ACC, PCC, NCC, NAC, EM, NRD");
      }
      if (setting.empty()) reader.fault("the Setting is empty");
      if (item.empty() != values.empty()) {
        reader.fault(item.empty() ? "Values are given without an Item"
                                  : "the Item " + item + " is given without Values");
      }
      SettingCondition condition{item, {}, row.line};
      // Splits at ';'. The bound is `<=` so that a trailing separator counts as an empty last
      // value: "1;" has size 2, the second round begins at 2, finds nothing and is faulted. For
      // "1;2" the rounds begin at 0 and 2, and 4 ends the loop.
      for (size_t begin = 0; !values.empty() && begin <= values.size();) {
        size_t end = values.find(';', begin);
        if (end == std::string::npos) end = values.size();
        std::string value = values.substr(begin, end - begin);
        if (const size_t first = value.find_first_not_of(' '); first != std::string::npos) {
          value = value.substr(first, value.find_last_not_of(' ') - first + 1);
        } else {
          value.clear();
        }
        if (value.empty()) {
          // The empty case must come first, since size() - 1 would wrap around for it. For "1*"
          // the star is at 1, which is not below 1, so it passes; for "1*2" it is at 1, below 2,
          // and is faulted. Without a star, find gives npos, which is never below.
          reader.fault("the Values \"" + values + "\" have an empty value");
        } else if (value.find('*') < value.size() - 1) {
          reader.fault("the value \"" + value + "\" has a '*' that does not end it");
        }
        condition.values.push_back(std::move(value));
        begin = end + 1;
      }
      // A faulty row neither starts nor extends a rule, so the grouping below sees only sound
      // rows.
      if (!reader.sound()) continue;
      const auto key = std::make_pair(mode, setting);
      SettingRule* last = contents_.settings.empty() ? nullptr : &contents_.settings.back();
      // Adjacent rows with the same mode and setting form one rule, whose conditions must all
      // hold.
      const bool continues = last != nullptr && last->mode == mode && last->setting == setting;
      if (!continues) {
        if (const auto found = ruleLines.find(key); found != ruleLines.end()) {
          reader.fault("the rows of the setting " + setting + " for " + mode +
                       " are not together: its rule began on line " +
                       std::to_string(found->second));
          continue;
        }
        // Rules of a mode are tried in file order, so a rule after one that always holds would
        // never be reached.
        if (const auto always = unconditional.find(mode); always != unconditional.end()) {
          reader.fault("can never apply: the rule of " + mode + " on line " +
                       std::to_string(always->second) + " holds for every record");
          continue;
        }
        // A setting belongs either to APC alone or to other modes alone. If APC already uses it
        // and an NAC row names it, the two sides differ and the row is refused. A new setting has
        // an empty set and skips the comparison.
        if (!modesOfSetting[setting].empty() &&
            (mode == "APC") != modesOfSetting[setting].contains("APC")) {
          reader.fault("the setting " + setting +
                       " is used for admitted spells and for another mode: a spell's setting "
                       "has a stay, the others do not");
          continue;
        }
        ruleLines.emplace(key, row.line);
        modesOfSetting[setting].insert(mode);
        contents_.settings.push_back({mode, setting, {}, row.line});
        // Taken again after push_back, which may move the vector's elements and leave the old
        // pointer dangling.
        last = &contents_.settings.back();
      } else if (last->conditions.empty()) {
        reader.fault("adds a condition to the rule of line " + std::to_string(last->line) +
                     ", which has none");
        continue;
      }
      if (item.empty()) {
        if (continues) {
          reader.fault("a row without an Item in the rule of line " + std::to_string(last->line));
        } else {
          unconditional.emplace(mode, row.line);
        }
        continue;
      }
      bool repeated = false;
      for (const SettingCondition& other : last->conditions) {
        if (other.item == item) {
          reader.fault("a second condition on " + item + " in the rule of line " +
                       std::to_string(last->line) + " (line " + std::to_string(other.line) + ")");
          repeated = true;
        }
      }
      if (!repeated) last->conditions.push_back(std::move(condition));
    }
    // Every set here has at least one mode, and APC is never mixed with others, so asking for APC
    // alone settles the kind.
    for (const auto& [setting, modes] : modesOfSetting) {
      settingModes_[setting] = modes.contains("APC") ? kSpellSetting : kUnitSetting;
    }
  }

  void readPrices(const std::string& path, const std::vector<TariffCsvRow>& rows) {
    // Amounts are parsed with the manifest's decimals, which is why the manifest must have been
    // read before.
    const int decimals = contents_.manifest.decimals;
    ValidityIndex index;
    for (const TariffCsvRow& row : rows) {
      RowReader reader(path, row, faults_);
      const std::string hrg = reader.code(PriceColumn::kHrg, "the HRG");
      const std::string& setting = row.cells[PriceColumn::kSetting];
      const std::optional<DateRange> valid =
          reader.validity(PriceColumn::kValidFrom, PriceColumn::kValidTo);
      const std::optional<Money> base = reader.amount(PriceColumn::kBase, "the Base", decimals);
      const std::optional<int> trimDays = reader.days(PriceColumn::kTrimDays, "TrimDays");
      const std::optional<Money> perDay =
          reader.amount(PriceColumn::kPerDay, "the PerDay price", decimals);
      const std::optional<int> shortDays =
          reader.days(PriceColumn::kShortStayDays, "ShortStayDays");
      const std::optional<Money> shortPrice =
          reader.amount(PriceColumn::kShortStayPrice, "the ShortStayPrice", decimals);
      const auto kind = settingModes_.find(setting);
      if (setting.empty()) {
        reader.fault("the Setting is empty");
      } else if (kind == settingModes_.end()) {
        reader.fault("no rule of settings.csv gives the Setting \"" + setting + "\"");
      }
      if (row.cells[PriceColumn::kBase].empty()) reader.fault("the Base is empty");
      // Presence is judged by the cell's text and not by the parsed value, so a mistyped TrimDays
      // is reported as mistyped and not also as missing beside its PerDay price.
      const bool trimGiven = !row.cells[PriceColumn::kTrimDays].empty();
      const bool perDayGiven = !row.cells[PriceColumn::kPerDay].empty();
      const bool shortDaysGiven = !row.cells[PriceColumn::kShortStayDays].empty();
      const bool shortPriceGiven = !row.cells[PriceColumn::kShortStayPrice].empty();
      if (trimGiven != perDayGiven) {
        reader.fault(trimGiven ? "TrimDays is given without a PerDay price"
                               : "a PerDay price is given without TrimDays");
      }
      if (shortDaysGiven != shortPriceGiven) {
        reader.fault(shortDaysGiven ? "ShortStayDays is given without a ShortStayPrice"
                                    : "a ShortStayPrice is given without ShortStayDays");
      }
      if ((trimGiven || shortDaysGiven) && kind != settingModes_.end() &&
          kind->second == kUnitSetting) {
        reader.fault(
            "a trim point or short stay applies only to admitted spells, and the "
            "setting " +
            setting + " is priced per unit");
      }
      if (base && shortPrice && *shortPrice > *base) {
        reader.fault("the ShortStayPrice " + row.cells[PriceColumn::kShortStayPrice] +
                     " is above the Base " + row.cells[PriceColumn::kBase]);
      }
      // The short stay must end before the trim point: 1 day with a trim point of 2 passes, 2 with
      // 2 is refused. The check is skipped when either number is absent.
      if (trimDays && shortDays && *shortDays >= *trimDays) {
        reader.fault("the short stay of at most " + std::to_string(*shortDays) +
                     " days reaches the trim point of " + std::to_string(*trimDays) + " days");
      }
      if (!reader.sound() || !valid || !base) continue;
      // An HRG that passed code() contains no line break, so the separator keeps keys distinct:
      // "FF26" with setting "B1" and "FF26B" with "1" do not run together.
      if (!index.admit(hrg + '\n' + setting, hrg + " in " + setting, *valid, reader, row)) {
        continue;
      }
      contents_.prices.push_back(
          {hrg, setting, *valid, *base, trimDays, perDay, shortDays, shortPrice, row.line});
    }
  }

  void readUnbundled(const std::string& path, const std::vector<TariffCsvRow>& rows) {
    ValidityIndex index;
    for (const TariffCsvRow& row : rows) {
      RowReader reader(path, row, faults_);
      const std::string hrg = reader.code(UnbundledColumn::kHrg, "the HRG");
      const std::optional<DateRange> valid =
          reader.validity(UnbundledColumn::kValidFrom, UnbundledColumn::kValidTo);
      const std::optional<Money> price =
          reader.amount(UnbundledColumn::kUnitPrice, "the UnitPrice", contents_.manifest.decimals);
      // amount() treats an empty cell as no value without a fault, so the requirement is enforced
      // here.
      if (row.cells[UnbundledColumn::kUnitPrice].empty()) reader.fault("the UnitPrice is empty");
      if (!reader.sound() || !valid || !price) continue;
      if (!index.admit(hrg, "the unbundled " + hrg, *valid, reader, row)) continue;
      contents_.unbundled.push_back({hrg, *valid, *price, row.line});
    }
  }

  void readFactors(const std::string& path, const std::vector<TariffCsvRow>& rows) {
    ValidityIndex index;
    for (const TariffCsvRow& row : rows) {
      RowReader reader(path, row, faults_);
      const std::string& provider = row.cells[FactorColumn::kProvider];
      // The "*" row would fail the code test, so it is exempt. The call is made only for the fault
      // it may add; its result is not needed.
      if (provider != kAnyProvider) reader.code(FactorColumn::kProvider, "the Provider");
      const std::optional<DateRange> valid =
          reader.validity(FactorColumn::kValidFrom, FactorColumn::kValidTo);
      const std::string& text = row.cells[FactorColumn::kFactor];
      const std::optional<Factor> factor = Factor::parse(text);
      if (!factor) {
        reader.fault("the Factor \"" + text +
                     "\" is not a positive decimal below 1000 with at most " +
                     std::to_string(Factor::kMaxDecimals) + " decimals");
      }
      if (!reader.sound() || !valid || !factor) continue;
      // "*" is a key like any other here, so its periods may overlap those of a named provider but
      // not one another.
      if (!index.admit(provider, "provider " + provider, *valid, reader, row)) continue;
      contents_.factors.push_back({provider, *valid, *factor, row.line});
    }
  }

  enum SettingKind { kSpellSetting, kUnitSetting };

  const fs::path folder_;
  std::vector<TariffFault>& faults_;
  std::string manifestPath_;
  TariffContents contents_;
  // Filled at the end of readSettings from the accepted rules only, so a setting whose rows were
  // all refused is unknown to readPrices.
  std::map<std::string, SettingKind> settingModes_;
};

}  // namespace

// Faults are appended and the list is not cleared, so a caller that passes a list already in use
// must tell old entries from new ones.
TariffContents ReadTariffFolder(const std::string& folder, std::vector<TariffFault>& faults) {
  return FolderReader(folder, faults).read();
}

}  // namespace talvik::host
