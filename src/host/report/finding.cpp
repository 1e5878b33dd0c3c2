/*
 * Turns a finding key into its severity, its title and its advice, and maps kinds and effects to
 * their written names and back. The texts are built from the key's item, mode and detail plus an
 * optional example value, so what goes into detail has to fit the sentence around it: an error
 * message after a refusal, a number of days after a count. No state is kept between calls.
 */
#include "host/report/finding.h"

#include <array>
#include <cctype>
#include <utility>

namespace talvik::host {

namespace {

// Read in both directions, so names must stay unique: the first match wins. A new enumerator needs
// an entry here and a larger array size, or its name comes back empty.
constexpr std::array<std::pair<FindingKind, std::string_view>, 7> kKindNames = {{
    {FindingKind::kDottedCode, "dotted-code"},
    {FindingKind::kLowerCaseCode, "lower-case-code"},
    {FindingKind::kEpisodeIdZero, "episode-id-leading-zero"},
    {FindingKind::kUnreadDate, "date-not-ccyymmdd"},
    {FindingKind::kSplitSpell, "spell-rows-apart"},
    {FindingKind::kUnreadColumn, "column-not-read"},
    {FindingKind::kUnreadItem, "item-not-read"},
}};

constexpr std::array<std::pair<FindingEffect, std::string_view>, 3> kEffectNames = {{
    {FindingEffect::kRead, "read"},
    {FindingEffect::kRefused, "refused"},
    {FindingEffect::kCounted, "counted"},
}};

std::string Upper(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char matters: toupper is undefined for negative values, which a byte
  // above 127 can have as a plain char.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string WithoutDots(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '.') out += c;
  }
  return out;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// "is invalid" as the grouper words it, after the item: "Diagnosis is invalid".
std::string Refusal(const FindingKey& key) {
  // The word "them" points back to codes or dates, so the calling sentence must name these first.
  return "the grouper refused them (" + key.item + " " + key.detail +
         "), so their records group to the error HRG";
}

std::string Days(std::string_view count) {
  // The count stays text, so "1" gives "1 day" while "0" and "12" give "days".
  return std::string(count) + (count == "1" ? " day" : " days");
}

}  // namespace

std::string_view FindingKindName(FindingKind kind) {
  for (const auto& [k, name] : kKindNames) {
    if (k == kind) return name;
  }
  return {};
}

std::optional<FindingKind> FindingKindNamed(std::string_view name) {
  for (const auto& [kind, n] : kKindNames) {
    if (n == name) return kind;
  }
  // An unknown name, or a known one in other letter case, gives no kind rather than a default.
  return std::nullopt;
}

std::string_view SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kMustFix:
      return "must fix";
    case Severity::kShouldCheck:
      return "should check";
    case Severity::kForInformation:
      return "for information";
  }
  // Reached for a value outside the enumerators; the cases above cover the declared ones.
  return {};
}

std::string_view FindingEffectName(FindingEffect effect) {
  for (const auto& [e, name] : kEffectNames) {
    if (e == effect) return name;
  }
  return {};
}

std::optional<FindingEffect> FindingEffectNamed(std::string_view name) {
  for (const auto& [effect, n] : kEffectNames) {
    if (n == name) return effect;
  }
  return std::nullopt;
}

Severity SeverityOf(const FindingKey& key) {
  switch (key.kind) {
    case FindingKind::kDottedCode:
      // A dotted code that passed still needs checking, as the dot was part of what was grouped.
      // For small letters below, reading in capitals loses nothing, so a code that passed is mere
      // information.
      return key.effect == FindingEffect::kRefused ? Severity::kMustFix : Severity::kShouldCheck;
    case FindingKind::kLowerCaseCode:
      return key.effect == FindingEffect::kRefused ? Severity::kMustFix : Severity::kForInformation;
    case FindingKind::kEpisodeIdZero:
    case FindingKind::kUnreadDate:
    case FindingKind::kSplitSpell:
      // The effect is not consulted: a date grouped without an error is as serious as a refused
      // one, since it was taken as not given or led to a day count that ignores the real length.
      return Severity::kMustFix;
    case FindingKind::kUnreadColumn:
    case FindingKind::kUnreadItem:
      return Severity::kForInformation;
  }
  return Severity::kForInformation;
}

std::string FindingTitle(const FindingKey& key) {
  // The space travels with the mode, so an empty mode leaves no gap: "APC Diagnosis codes ..." or
  // "Diagnosis codes ...".
  const std::string mode = key.mode.empty() ? "" : key.mode + " ";
  switch (key.kind) {
    case FindingKind::kDottedCode:
      return mode + key.item + " codes written with a dot";
    case FindingKind::kLowerCaseCode:
      return mode + key.item + " codes written in small letters";
    case FindingKind::kEpisodeIdZero:
      return mode + "episode Ids that fail only for a missing leading zero";
    case FindingKind::kUnreadDate:
      return mode + key.item + " dates not written as CCYYMMDD";
    case FindingKind::kSplitSpell:
      return "spells whose rows are not consecutive";
    case FindingKind::kUnreadColumn:
      return "column " + Quoted(key.item) + " is no data item of the grouper";
    case FindingKind::kUnreadItem:
      return mode + "records give " + key.item + ", which " + key.mode + " grouping does not read";
  }
  return {};
}

std::string FindingAdvice(const FindingKey& key, std::string_view example) {
  // Brings its own leading space and brackets, so the sentences read on unbroken when there is no
  // example.
  const std::string such = example.empty() ? "" : " (such as " + Quoted(example) + ")";
  switch (key.kind) {
    case FindingKind::kDottedCode:
      if (key.effect == FindingEffect::kRefused) {
        // For the example k35.9 the closing hint is (K359): dots removed, then capitals.
        return "Talvik reads a code as written, dot and all" + such + ": " + Refusal(key) +
               ". Write the codes without the dot" +
               (example.empty() ? "" : " (" + Upper(WithoutDots(example)) + ")") + ".";
      }
      return "Talvik grouped these codes as written, dot and all" + such +
             ", without an error about them; check that they mean what the codes without the "
             "dot mean.";
    case FindingKind::kLowerCaseCode:
      if (key.effect == FindingEffect::kRefused) {
        return "Talvik reads the codes in capitals" + such + ", and still " + Refusal(key) + ".";
      }
      // With k359 this reads "grouped as K359"; with no example it falls back to "grouped as
      // capitals".
      return "Talvik reads the codes in capitals" + such + ", so they were grouped as " +
             (example.empty() ? "capitals" : Upper(example)) +
             "; nothing is lost, but the extract differs from what was grouped.";
    case FindingKind::kEpisodeIdZero:
      return "The grouper refused these episode Ids (Id " + key.detail + ")" + such +
             ", and accepts the same Id with a leading zero" +
             (example.empty() ? "" : " (" + Quoted("0" + std::string(example)) + ")") +
             ", so their records group to the error HRG. Write episode Ids with two digits "
             "(01, 02, ...).";
    case FindingKind::kUnreadDate:
      if (key.effect == FindingEffect::kRefused) {
        return "The classification reads dates as CCYYMMDD (20210401)" + such + ": " +
               Refusal(key) + ". Write them as CCYYMMDD.";
      }
      // Here detail is a number, not a message: "1" gives "1 day (Calc_CC_Days 1)". The last
      // return of this case covers a date with neither an error nor a count.
      if (key.effect == FindingEffect::kCounted) {
        return "The classification reads dates as CCYYMMDD (20210401)" + such +
               "; by its rules a critical care period whose dates it cannot read is counted as " +
               Days(key.detail) + " (Calc_CC_Days " + key.detail +
               "), whatever its length, without an error. Write the dates as CCYYMMDD.";
      }
      return "The classification reads dates as CCYYMMDD (20210401)" + such +
             "; these were grouped without an error, as if the date had not been given. Write "
             "them as CCYYMMDD.";
    case FindingKind::kSplitSpell:
      return "A spell key" + such +
             " begins a spell again after other spells' rows: its rows are grouped as two "
             "spells with one Id, each with part of its episodes. Sort the extract by spell key, "
             "keeping each spell's rows in their order.";
    case FindingKind::kUnreadColumn:
      return "The grouper does not read this column; it is carried to the output as it is. "
             "Check that it is not a data item under another name.";
    case FindingKind::kUnreadItem:
      return "The " + key.mode + " grouping does not read " + key.item + such +
             "; it has no effect on the result.";
  }
  return {};
}

}  // namespace talvik::host
