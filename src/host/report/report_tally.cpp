/*
 * Adds up a report's counts and passes the sums on as text. Apart from countPriced, the count
 * methods find or create a figure in a map by its key, raise its counts and offer the spell and
 * line as an example. encode writes a record a line, each begun by a type letter, and decode adds
 * such records to what the tally already holds. The two have to change together: decode's case for
 * a letter asks for the fields in the order encode writes them. Distinct errors are capped per
 * method, in countError and decode alike, through errorKinds_.
 */
#include "host/report/report_tally.h"

#include <charconv>
#include <vector>

namespace talvik::host {

namespace {

// The text form: a record a line, its fields separated by tabs; a text field
// has its backslashes, tabs and line breaks escaped, since values come from
// the input.
void AppendText(std::string& out, std::string_view text) {
  out += '\t';
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
}

void AppendNumber(std::string& out, int64_t value) {
  out += '\t';
  out += std::to_string(value);
}

void AppendExamples(std::string& out, const SpellExamples& examples) {
  AppendNumber(out, static_cast<int64_t>(examples.kept().size()));
  for (const SpellExample& example : examples.kept()) {
    AppendText(out, example.spell);
    AppendNumber(out, static_cast<int64_t>(example.line));
  }
}

void AppendValues(std::string& out, const ValueCounts& values) {
  AppendNumber(out, static_cast<int64_t>(values.counts().size()));
  for (const auto& [value, count] : values.counts()) {
    AppendText(out, value);
    AppendNumber(out, static_cast<int64_t>(count));
  }
  AppendNumber(out, static_cast<int64_t>(values.others()));
}

// Reads the fields of one record of the text form.
class FieldReader {
 public:
  // Holds a view, not a copy, so the text being decoded has to outlive the reader.
  explicit FieldReader(std::string_view line) : rest_(line) {}

  bool text(std::string& out) {
    std::string_view field;
    if (!next(field)) return false;
    out.clear();
    for (size_t i = 0; i < field.size(); ++i) {
      if (field[i] != '\\') {
        out += field[i];
        continue;
      }
      // Steps onto the character after the backslash, and the loop's own ++i then passes it, so an
      // escaped backslash followed by t reads as a backslash and a t, not as a tab.
      if (++i == field.size()) return false;
      switch (field[i]) {
        case '\\':
          out += '\\';
          break;
        case 't':
          out += '\t';
          break;
        case 'n':
          out += '\n';
          break;
        default:
          return false;
      }
    }
    return true;
  }

  template <typename Number>
  bool number(Number& value) {
    std::string_view field;
    if (!next(field)) return false;
    // The whole field has to be the number: an empty field, 12x or a value too large for the type
    // all fail. An unsigned type also refuses a minus sign, so a negative count is not read as a
    // huge one.
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size();
  }

  bool money(Money& value) {
    int64_t minor = 0;
    if (!number(minor)) return false;
    value = Money::fromMinor(minor);
    return true;
  }

  // Reads into a set of its own and merges only when the list is complete, so a broken list leaves
  // into as it was.
  bool examples(SpellExamples& into) {
    size_t count = 0;
    if (!number(count)) return false;
    SpellExamples read;
    std::string spell;
    uint64_t line = 0;
    for (size_t i = 0; i < count; ++i) {
      if (!text(spell) || !number(line)) return false;
      read.add(spell, line);
    }
    into.add(read);
    return true;
  }

  bool values(ValueCounts& into) {
    size_t count = 0;
    if (!number(count)) return false;
    std::string value;
    uint64_t times = 0;
    for (size_t i = 0; i < count; ++i) {
      if (!text(value) || !number(times)) return false;
      into.add(value, times);
    }
    uint64_t others = 0;
    if (!number(others)) return false;
    into.addOthers(others);
    return true;
  }

  // True once the last field has been taken, which is not the same as an empty rest: after a
  // closing tab, an empty field is still to come.
  bool atEnd() const { return done_; }

 private:
  bool next(std::string_view& field) {
    if (done_) return false;
    const size_t tab = rest_.find('\t');
    field = rest_.substr(0, tab);
    if (tab == std::string_view::npos) {
      done_ = true;
    } else {
      rest_.remove_prefix(tab + 1);
    }
    return true;
  }

  std::string_view rest_;
  bool done_ = false;
};

// Sums in whole minor units, so nothing is rounded: 1050 and 250 give 1300.
Money Plus(Money a, Money b) { return Money::fromMinor(a.minor() + b.minor()); }

// Leaves spells and examples to its callers, because they differ: countMoney counts one spell a
// call, decode the number its record gives.
void AddMoney(MoneyFigure& figure, const MoneyFigure& paid) {
  figure.core = Plus(figure.core, paid.core);
  figure.excess = Plus(figure.excess, paid.excess);
  figure.unbundled = Plus(figure.unbundled, paid.unbundled);
  figure.components += paid.components;
}

}  // namespace

std::string_view StayBandName(StayBand band) {
  switch (band) {
    case StayBand::kShort:
      return "short";
    case StayBand::kWithin:
      return "within";
    case StayBand::kBeyond:
      return "beyond";
  }
  return {};
}

void ReportTally::countHrg(std::string_view mode, std::string_view hrg, std::string_view spell,
                           uint64_t line) {
  HRGFigure& figure = hrgs_[{std::string(mode), std::string(hrg)}];
  ++figure.count;
  figure.examples.add(spell, line);
}

void ReportTally::countError(const ErrorKey& key, std::string_view value, std::string_view spell,
                             uint64_t line, bool firstInSpell) {
  auto it = errors_.find(key);
  // A known error is looked up before the cap is checked, so it goes on counting after its method
  // is full; only a new kind is turned away. With 500 kinds held for a method, a 501st adds 1 to
  // otherErrors_, and its value, spell and line are not kept.
  if (it == errors_.end()) {
    size_t& kinds = errorKinds_[key.mode];
    if (kinds >= kErrorKinds) {
      ++otherErrors_;
      return;
    }
    ++kinds;
    it = errors_.emplace(key, ErrorFigure()).first;
  }
  ErrorFigure& figure = it->second;
  ++figure.count;
  // The caller has to track this, as the tally does not remember which spells it has seen.
  if (firstInSpell) ++figure.spells;
  if (!value.empty()) figure.values.add(value);
  figure.examples.add(spell, line);
}

void ReportTally::countFinding(const FindingKey& key, std::string_view value,
                               std::string_view spell, uint64_t line, bool firstInSpell) {
  // Unlike errors, findings have no cap here: each distinct key gets a figure of its own.
  FindingFigure& figure = findings_[key];
  ++figure.count;
  if (firstInSpell) ++figure.spells;
  if (!value.empty()) figure.values.add(value);
  figure.examples.add(spell, line);
}

void ReportTally::countStay(const StayKey& key, StayBand band, int64_t stay, std::string_view spell,
                            uint64_t line) {
  StayFigure& figure = stays_[key];
  // The enumerators' order is the index into bands and examples, and also the order in which
  // encode writes the bands, so changing it changes the text form.
  const size_t index = static_cast<size_t>(band);
  ++figure.bands[index];
  figure.examples[index].add(spell, line);
  // Stays are clamped into the bins, so that no length can index outside the array: with 61 bins a
  // stay of 75 days goes to bin 60 and one of -1 to bin 0. The band is counted as given, not
  // worked out from the stay.
  const int64_t last = static_cast<int64_t>(StayFigure::kStayBins) - 1;
  ++figure.days[static_cast<size_t>(stay < 0 ? 0 : stay > last ? last : stay)];
}

void ReportTally::countMoney(std::string_view mode, std::string_view hrg, const MoneyFigure& paid,
                             std::string_view spell, uint64_t line) {
  MoneyFigure& figure = money_[{std::string(mode), std::string(hrg)}];
  AddMoney(figure, paid);
  ++figure.spells;
  figure.examples.add(spell, line);
}

void ReportTally::countPriced(Money total, Money excess, Money providerFactors) {
  ++paidTotals_.priced;
  paidTotals_.total = Plus(paidTotals_.total, total);
  paidTotals_.excess = Plus(paidTotals_.excess, excess);
  paidTotals_.providerFactors = Plus(paidTotals_.providerFactors, providerFactors);
}

void ReportTally::countUnpriced(std::string_view mode, std::string_view reason,
                                std::string_view spell, uint64_t line) {
  UnpricedFigure& figure = unpriced_[{std::string(mode), std::string(reason)}];
  ++figure.count;
  figure.examples.add(spell, line);
}

uint64_t ReportTally::hrgUnits(std::string_view mode) const {
  uint64_t units = 0;
  // The map orders its keys by method first, and an empty HRG sorts before any other, so this
  // lands on the method's first entry and the walk stops at the first entry of another method. A
  // method with no HRGs gives 0.
  for (auto it = hrgs_.lower_bound({std::string(mode), std::string()});
       it != hrgs_.end() && it->first.first == mode; ++it) {
    units += it->second.count;
  }
  return units;
}

std::string ReportTally::encode() const {
  std::string out;
  for (const auto& [key, figure] : hrgs_) {
    out += 'H';
    AppendText(out, key.first);
    AppendText(out, key.second);
    AppendNumber(out, static_cast<int64_t>(figure.count));
    AppendExamples(out, figure.examples);
    out += '\n';
  }
  for (const auto& [key, figure] : errors_) {
    out += 'E';
    AppendText(out, key.mode);
    AppendText(out, key.field);
    AppendText(out, key.message);
    AppendNumber(out, static_cast<int64_t>(figure.count));
    AppendNumber(out, static_cast<int64_t>(figure.spells));
    AppendValues(out, figure.values);
    AppendExamples(out, figure.examples);
    out += '\n';
  }
  if (otherErrors_ > 0) {
    out += 'O';
    AppendNumber(out, static_cast<int64_t>(otherErrors_));
    out += '\n';
  }
  for (const auto& [key, figure] : findings_) {
    out += 'F';
    // Kinds and effects travel by name, so decode has to find each name again or refuse the
    // record.
    AppendText(out, FindingKindName(key.kind));
    AppendText(out, key.mode);
    AppendText(out, key.item);
    AppendText(out, FindingEffectName(key.effect));
    AppendText(out, key.detail);
    AppendNumber(out, static_cast<int64_t>(figure.count));
    AppendNumber(out, static_cast<int64_t>(figure.spells));
    AppendValues(out, figure.values);
    AppendExamples(out, figure.examples);
    out += '\n';
  }
  for (const auto& [key, figure] : stays_) {
    out += 'S';
    AppendText(out, key.hrg);
    AppendText(out, key.setting);
    AppendNumber(out, key.trimDays);
    AppendNumber(out, key.shortStayDays);
    for (size_t band = 0; band < kStayBands; ++band) {
      AppendNumber(out, static_cast<int64_t>(figure.bands[band]));
      AppendExamples(out, figure.examples[band]);
    }
    // Only the bins in use are written, as day and count pairs behind their number: 4 stays of 2
    // days and 1 of 60 give 2, 2, 4, 60, 1.
    size_t bins = 0;
    for (uint64_t count : figure.days) bins += count > 0;
    AppendNumber(out, static_cast<int64_t>(bins));
    for (size_t day = 0; day < StayFigure::kStayBins; ++day) {
      if (figure.days[day] == 0) continue;
      AppendNumber(out, static_cast<int64_t>(day));
      AppendNumber(out, static_cast<int64_t>(figure.days[day]));
    }
    out += '\n';
  }
  for (const auto& [key, figure] : money_) {
    out += 'M';
    AppendText(out, key.first);
    AppendText(out, key.second);
    AppendNumber(out, figure.core.minor());
    AppendNumber(out, figure.excess.minor());
    AppendNumber(out, figure.unbundled.minor());
    AppendNumber(out, static_cast<int64_t>(figure.components));
    AppendNumber(out, static_cast<int64_t>(figure.spells));
    AppendExamples(out, figure.examples);
    out += '\n';
  }
  for (const auto& [key, figure] : unpriced_) {
    out += 'U';
    AppendText(out, key.first);
    AppendText(out, key.second);
    AppendNumber(out, static_cast<int64_t>(figure.count));
    AppendExamples(out, figure.examples);
    out += '\n';
  }
  if (paidTotals_.priced > 0) {
    out += 'T';
    AppendNumber(out, static_cast<int64_t>(paidTotals_.priced));
    AppendNumber(out, paidTotals_.total.minor());
    AppendNumber(out, paidTotals_.excess.minor());
    AppendNumber(out, paidTotals_.providerFactors.minor());
    out += '\n';
  }
  return out;
}

// Adds to the tally as it goes, so when it returns false the records before the bad one stay
// added; a caller that needs all or nothing decodes into a fresh tally. An empty text is valid and
// changes nothing.
bool ReportTally::decode(std::string_view text) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // A record is at least its letter, a tab and a closing line break, the last record included,
    // so a text cut off in its last line is refused. The length is checked before text[1] is
    // looked at.
    if (end == std::string_view::npos || end < 2 || text[1] != '\t') return false;
    const char type = text[0];
    FieldReader fields(text.substr(2, end - 2));
    text.remove_prefix(end + 1);
    // Stays false until a case has read all its fields, so a bare break out of a case, like an
    // unknown letter, makes decode return false.
    bool read = false;
    switch (type) {
      case 'H': {
        HRGKey key;
        uint64_t count = 0;
        if (!fields.text(key.first) || !fields.text(key.second) || !fields.number(count)) break;
        HRGFigure& figure = hrgs_[key];
        figure.count += count;
        read = fields.examples(figure.examples);
        break;
      }
      case 'E': {
        ErrorKey key;
        // Read in full before anything is merged, because the cap may refuse the key. A new error
        // with a count of 7, for a method already at 500 kinds, adds 7 to otherErrors_ and loses
        // its other fields, yet the record counts as read. Which kinds are kept can therefore
        // depend on the order of decoding.
        ErrorFigure part;
        if (!fields.text(key.mode) || !fields.text(key.field) || !fields.text(key.message) ||
            !fields.number(part.count) || !fields.number(part.spells) ||
            !fields.values(part.values) || !fields.examples(part.examples)) {
          break;
        }
        auto it = errors_.find(key);
        if (it == errors_.end()) {
          size_t& kinds = errorKinds_[key.mode];
          if (kinds >= kErrorKinds) {
            otherErrors_ += part.count;
            read = true;
            break;
          }
          ++kinds;
          it = errors_.emplace(key, ErrorFigure()).first;
        }
        it->second.count += part.count;
        it->second.spells += part.spells;
        it->second.values.add(part.values);
        it->second.examples.add(part.examples);
        read = true;
        break;
      }
      case 'O': {
        uint64_t count = 0;
        read = fields.number(count);
        otherErrors_ += count;
        break;
      }
      case 'F': {
        FindingKey key;
        std::string kind, effect;
        uint64_t count = 0, spells = 0;
        if (!fields.text(kind) || !fields.text(key.mode) || !fields.text(key.item) ||
            !fields.text(effect) || !fields.text(key.detail) || !fields.number(count) ||
            !fields.number(spells)) {
          break;
        }
        const std::optional<FindingKind> k = FindingKindNamed(kind);
        const std::optional<FindingEffect> e = FindingEffectNamed(effect);
        if (!k || !e) break;
        key.kind = *k;
        key.effect = *e;
        FindingFigure& figure = findings_[key];
        figure.count += count;
        figure.spells += spells;
        read = fields.values(figure.values) && fields.examples(figure.examples);
        break;
      }
      case 'S': {
        StayKey key;
        if (!fields.text(key.hrg) || !fields.text(key.setting) || !fields.number(key.trimDays) ||
            !fields.number(key.shortStayDays)) {
          break;
        }
        StayFigure& figure = stays_[key];
        bool ok = true;
        for (size_t band = 0; ok && band < kStayBands; ++band) {
          uint64_t count = 0;
          ok = fields.number(count) && fields.examples(figure.examples[band]);
          figure.bands[band] += count;
        }
        size_t bins = 0;
        ok = ok && fields.number(bins);
        for (size_t i = 0; ok && i < bins; ++i) {
          size_t day = 0;
          uint64_t count = 0;
          // The day is checked before it is used as an index; 61 or more makes the record invalid.
          ok = fields.number(day) && fields.number(count) && day < StayFigure::kStayBins;
          if (ok) figure.days[day] += count;
        }
        read = ok;
        break;
      }
      case 'M': {
        HRGKey key;
        MoneyFigure part;
        if (!fields.text(key.first) || !fields.text(key.second) || !fields.money(part.core) ||
            !fields.money(part.excess) || !fields.money(part.unbundled) ||
            !fields.number(part.components) || !fields.number(part.spells)) {
          break;
        }
        MoneyFigure& figure = money_[key];
        AddMoney(figure, part);
        figure.spells += part.spells;
        read = fields.examples(figure.examples);
        break;
      }
      case 'U': {
        UnpricedKey key;
        uint64_t count = 0;
        if (!fields.text(key.first) || !fields.text(key.second) || !fields.number(count)) break;
        UnpricedFigure& figure = unpriced_[key];
        figure.count += count;
        read = fields.examples(figure.examples);
        break;
      }
      case 'T': {
        uint64_t priced = 0;
        Money total, excess, factors;
        if (!fields.number(priced) || !fields.money(total) || !fields.money(excess) ||
            !fields.money(factors)) {
          break;
        }
        paidTotals_.priced += priced;
        paidTotals_.total = Plus(paidTotals_.total, total);
        paidTotals_.excess = Plus(paidTotals_.excess, excess);
        paidTotals_.providerFactors = Plus(paidTotals_.providerFactors, factors);
        read = true;
        break;
      }
      default:
        break;
    }
    // Fields left over are refused as well, so a record with one field more than its case reads
    // does not pass.
    if (!read || !fields.atEnd()) return false;
  }
  return true;
}

}  // namespace talvik::host
