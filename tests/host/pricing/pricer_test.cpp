// Pricing grouped records: a worked example for every rule with its amounts,
// the boundaries of the trim point, the short stay and the validity of rows,
// and every reason a record has no price.
#include "host/pricing/pricer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/pricing/tariff_folder.h"

namespace talvik::host {
namespace {

using test::TariffBodies;
using test::TariffFolder;

// The rows that most tests below compute with, appended to the default bodies. A price row ends
// with the base price, the trim point, the price per day beyond it, and the longest short stay
// with its price. FF26B has two elective periods that meet at 2021-09-30 and 2021-10-01, a short
// stay in the non-elective row alone, and no trim point as a day case. SB01Z ends early, on
// 2021-06-30, to give an unbundled HRG that is out of date while FF26B is still valid.
TariffBodies RuleBodies() {
  TariffBodies bodies;
  bodies.prices +=
      "FF26B,elective,2021-04-01,2021-09-30,1200.00,5,250.00,,\n"
      "FF26B,elective,2021-10-01,2022-03-31,1300.00,5,260.00,,\n"
      "FF26B,non-elective,2021-04-01,2022-03-31,2000.00,5,250.00,1,800.00\n"
      "FF26B,day-case,2021-04-01,2022-03-31,900.00,,,,\n"
      "XC05Z,critical-care,2021-04-01,2022-03-31,1500.00,,,,\n"
      "XB06Z,critical-care,2021-04-01,2022-03-31,1800.00,,,,\n"
      "XB07Z,critical-care,2021-04-01,2022-03-31,900.00,,,,\n"
      "WF01A,outpatient,2021-04-01,2022-03-31,120.00,,,,\n";
  bodies.unbundled +=
      "VC41Z,2021-04-01,2022-03-31,80.00\n"
      "RD20A,2021-04-01,2022-03-31,150.00\n"
      "SB01Z,2021-04-01,2021-06-30,310.00\n";
  return bodies;
}

// A set's folder, loaded.
class LoadedTariffs {
 public:
  // Loads at construction, so later changes to the caller's bodies do not reach this set. Faults
  // are recorded as test failures and do not stop the constructor.
  explicit LoadedTariffs(const TariffBodies& bodies) : folder_(bodies) {
    std::vector<TariffFault> faults;
    set_ = TariffSet::load(folder_.path(), faults);
    for (const TariffFault& fault : faults) ADD_FAILURE() << fault.text();
  }
  // Dereferences the pointer unchecked, so it may be called only if the load gave a set.
  const TariffSet& set() const { return *set_; }

 private:
  // Declared before the set, so the folder is there when the set is loaded and is destroyed after
  // it.
  TariffFolder folder_;
  std::unique_ptr<TariffSet> set_;
};

// An admitted spell as the request and response give it.
struct Spell {
  // The defaults make a plain elective spell in the first period with 3 days, short of the trim
  // point of 5, which costs "base 1200.00 = 1200.00". A test changes only the fields it is about.
  std::string hrg = "FF26B";
  std::string stay = "3";  // "SpellReportingEpiDur"; "-": not in the response
  std::string admimeth = "11";
  std::string classpat = "1";
  std::string date = "20210501";  // "DISDATE"; "-": none
  std::string provider = "-";     // "PROCODET"
  std::vector<std::string> unbundled;
  // Written as the spell's own "Success"; the episode in the response stays successful.
  bool success = true;
};

// Adds the quotes without escaping, so the texts of these tests must not contain quotes or
// backslashes.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Builds a request of one episode. A field of "-" leaves its item out altogether, which lets a
// test tell a missing date from one that cannot be read.
std::string Request(const Spell& spell) {
  std::string episode = "{\"Id\":\"01\",\"ADMIMETH\":" + Quoted(spell.admimeth) +
                        ",\"CLASSPAT\":" + Quoted(spell.classpat);
  if (spell.date != "-") episode += ",\"DISDATE\":" + Quoted(spell.date);
  if (spell.provider != "-") episode += ",\"PROCODET\":" + Quoted(spell.provider);
  return "{\"Group\":\"APC\",\"Spell\":{\"Id\":\"S1\",\"Episodes\":[" + episode + "}]}}";
}

// Builds the response that belongs to the request. "EpiDur" is 3 whatever the stay, so an amount
// that follows spell.stay shows that the pricer reads "SpellReportingEpiDur". An empty list of
// unbundled HRGs leaves the member out.
std::string Response(const Spell& spell) {
  std::string text = std::string("{\"Success\":") + (spell.success ? "true" : "false") +
                     ",\"Id\":\"S1\",\"HRG\":" + Quoted(spell.hrg) + ",\"EpiDur\":\"3\"";
  if (!spell.unbundled.empty()) {
    text += ",\"UnbundledHRG\":[";
    for (size_t i = 0; i < spell.unbundled.size(); ++i) {
      text += (i > 0 ? "," : "") + Quoted(spell.unbundled[i]);
    }
    text += "]";
  }
  if (spell.stay != "-") text += ",\"SpellReportingEpiDur\":" + Quoted(spell.stay);
  return text + ",\"Episodes\":[{\"Id\":\"01\",\"Success\":true,\"HRG\":" + Quoted(spell.hrg) +
         "}]}";
}

// "base 1200.00 | excess days 3000.00 = 4200.00", or the reasons: "base
// 1200.00 ! unpriced-hrg".
std::string Outline(const PriceResult& price) {
  std::string text;
  for (const PriceComponent& component : price.components) {
    if (!text.empty()) text += " | ";
    text += std::string(PriceComponentKindName(component.kind)) + " " + component.amount.plain(2);
  }
  if (price.total) text += " = " + price.total->plain(2);
  // Reasons follow whatever components were found, so the outline of a result without components
  // starts with a space, as in " ! no-date".
  for (const PriceProblem& problem : price.problems) {
    text += " ! " + std::string(NoPriceReasonName(problem.reason));
  }
  return text;
}

// Takes the whole path from JSON texts to outline with a new pricer, which reads the activity date
// from the request item named here.
std::string Priced(const TariffSet& set, const Spell& spell,
                   const std::string& dateItem = "DISDATE") {
  Pricer pricer(set, {dateItem});
  return Outline(pricer.price(Request(spell), Response(spell)));
}

// Runs one spell per rule through both JSON texts. Expected outlines list the components even
// where a reason leaves the record without a total.
TEST(PricerTest, AdmittedSpellsByEveryRule) {
  const LoadedTariffs tariffs(RuleBodies());
  struct Case {
    const char* what;
    Spell spell;
    const char* outline;
  };
  // Elective unless told otherwise: admission method "21" makes the spell non-elective, and
  // patient class "2" makes it a day case even with method "11".
  auto stay = [](std::string days, std::string admimeth = "11", std::string classpat = "1") {
    Spell spell;
    spell.stay = std::move(days);
    spell.admimeth = std::move(admimeth);
    spell.classpat = std::move(classpat);
    return spell;
  };
  auto on = [](std::string date, std::string days = "3") {
    Spell spell;
    spell.date = std::move(date);
    spell.stay = std::move(days);
    return spell;
  };
  auto with = [](std::vector<std::string> unbundled, std::string date = "20210501") {
    Spell spell;
    spell.unbundled = std::move(unbundled);
    spell.date = std::move(date);
    return spell;
  };
  // Days are charged beyond the trim point only: a stay of 17 gives 17 - 5 = 12 days at 250.00, or
  // 3000.00, and in the second period 12 at 260.00, or 3120.00. A short stay replaces the base
  // price, so one non-elective day costs 800.00, not 2000.00 and 800.00. Unbundled "VC41Z*14" is
  // 14 × 80.00 = 1120.00, and "RD20A" without a count is one unit. Both ends of a period are valid
  // days. An unbundled HRG that fails does not stop the ones after it, but there is then no total.
  const Case cases[] = {
      {"base price", stay("3"), "base 1200.00 = 1200.00"},
      {"days beyond the trim point", stay("17"), "base 1200.00 | excess days 3000.00 = 4200.00"},
      {"a day short of the trim point", stay("4"), "base 1200.00 = 1200.00"},
      {"at the trim point", stay("5"), "base 1200.00 = 1200.00"},
      {"a day beyond the trim point", stay("6"), "base 1200.00 | excess days 250.00 = 1450.00"},
      {"elective, no day", stay("0"), "base 1200.00 = 1200.00"},
      {"elective, one day", stay("1"), "base 1200.00 = 1200.00"},
      {"short stay, no day", stay("0", "21"), "short stay 800.00 = 800.00"},
      {"short stay, one day", stay("1", "21"), "short stay 800.00 = 800.00"},
      {"beyond the short stay", stay("2", "21"), "base 2000.00 = 2000.00"},
      {"non-elective beyond its trim point", stay("8", "21"),
       "base 2000.00 | excess days 750.00 = 2750.00"},
      {"day case", stay("0", "11", "2"), "base 900.00 = 900.00"},
      {"unbundled units", with({"VC41Z*14", "RD20A"}),
       "base 1200.00 | unbundled 1120.00 | unbundled 150.00 = 2470.00"},
      {"the row of the first period, its last day", on("20210930"), "base 1200.00 = 1200.00"},
      {"the row of the second period, its first day", on("20211001"), "base 1300.00 = 1300.00"},
      {"the first day of validity", on("20210401"), "base 1200.00 = 1200.00"},
      {"the last day of validity", on("20220331"), "base 1300.00 = 1300.00"},
      {"the second period's terms beyond the trim point", on("2021-10-01", "17"),
       "base 1300.00 | excess days 3120.00 = 4420.00"},
      {"the day after validity", on("20220401"), " ! no-row-on-date"},
      {"the day before validity", on("20210331"), " ! no-row-on-date"},
      {"an unbundled HRG not valid on the date", with({"SB01Z"}, "20210801"),
       "base 1200.00 ! no-row-on-date"},
      {"an unbundled HRG the set does not price", with({"XD99Z", "VC41Z*2"}),
       "base 1200.00 | unbundled 160.00 ! unpriced-hrg"},
      {"unbundled units that are no number", with({"VC41Z*x"}), "base 1200.00 ! unreadable"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Priced(tariffs.set(), c.spell), c.outline) << c.what;
  }
}

// Each case breaks one thing in the default spell, except the last, which breaks two. The outline
// gives all reasons in order, and the message is checked for the first.
TEST(PricerTest, EveryReasonForNoPriceIsGiven) {
  const LoadedTariffs tariffs(RuleBodies());
  struct Case {
    const char* what;
    Spell spell;
    const char* outline;
    const char* message;
  };
  Spell errorGroup;
  errorGroup.hrg = "UZ01Z";
  errorGroup.success = false;
  Spell unpriced;
  unpriced.hrg = "FF99Z";
  Spell noSetting;
  noSetting.classpat = "3";
  Spell noDate;
  noDate.date = "-";
  // Eight digits in the right form, but February has no 30th day.
  Spell badDate;
  badDate.date = "20210230";
  Spell noStay;
  noStay.stay = "-";
  Spell noHrg;
  noHrg.hrg = "";
  // A copy of the error group with a patient class that no setting rule accepts. Pricing goes on
  // after the first reason, so both are reported, the error group first.
  Spell twice = errorGroup;
  twice.classpat = "3";
  const Case cases[] = {
      {"an error group", errorGroup, " ! error-group", "the spell grouped to the error HRG UZ01Z"},
      {"an HRG the set does not price", unpriced, " ! unpriced-hrg",
       "the set has no price for FF99Z (elective)"},
      {"no setting", noSetting, " ! no-setting",
       "no setting rule of APC holds for CLASSPAT \"3\", ADMIMETH \"11\""},
      {"no date", noDate, " ! no-date", "the record has no DISDATE"},
      {"not a date", badDate, " ! no-date", "the DISDATE \"20210230\" is not a date"},
      {"no stay", noStay, " ! no-stay",
       "the response has no SpellReportingEpiDur (the request asks for it in ExtraSpellItems)"},
      {"no HRG", noHrg, " ! no-hrg", "the spell has no HRG"},
      {"two reasons", twice, " ! error-group ! no-setting", "the spell grouped to the error HRG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pricer pricer(tariffs.set(), {"DISDATE"});
    const PriceResult price = pricer.price(Request(c.spell), Response(c.spell));
    EXPECT_EQ(Outline(price), c.outline);
    EXPECT_FALSE(price.priced());
    // Ends the test before front() could be called on an empty list.
    ASSERT_FALSE(price.problems.empty());
    // Looks for a part of the message, so a case may give just its beginning, as the one with two
    // reasons does.
    EXPECT_NE(price.problems.front().message.find(c.message), std::string::npos)
        << price.problems.front().message;
  }
  Pricer pricer(tariffs.set(), {"DISDATE"});
  // These texts are written by hand because Request and Response cannot produce them: an unknown
  // mode, then a request cut short, then a good request whose response is cut short.
  EXPECT_EQ(Outline(pricer.price("{\"Group\":\"OPD\",\"Spell\":{}}", "{}")), " ! unknown-mode");
  EXPECT_EQ(Outline(pricer.price("{\"Group\":\"APC\"", "{}")), " ! unreadable");
  EXPECT_EQ(Outline(pricer.price(Request(Spell()), "{\"Success\":")), " ! unreadable");
}

// Checks the explanation behind the amounts: the setting and date chosen, the named inputs, and
// the sentence for each component.
TEST(PricerTest, ComponentsCarryTheirInputsAndArithmetic) {
  const LoadedTariffs tariffs(RuleBodies());
  Pricer pricer(tariffs.set(), {"DISDATE"});
  Spell spell;
  spell.stay = "17";
  spell.unbundled = {"VC41Z*14"};
  const PriceResult price = pricer.price(Request(spell), Response(spell));
  // The checks below index the components, so a wrong count has to end the test here.
  ASSERT_EQ(price.components.size(), 3u);
  EXPECT_EQ(price.setting, "elective");
  EXPECT_EQ(price.date, "2021-05-01");
  EXPECT_EQ(price.components[0].arithmetic, "base price of FF26B (elective) = 1,200.00");
  EXPECT_EQ(price.components[1].arithmetic,
            "12 days beyond the trim point of 5 × 250.00 = 3,000.00");
  // The pairs are compared in order. Besides the stay and the trim point they hold the derived 12
  // days, so the product can be followed from the inputs.
  EXPECT_EQ(price.components[1].inputs,
            (std::vector<std::pair<std::string_view, std::string>>{
                {"Stay", "17"}, {"TrimDays", "5"}, {"Days", "12"}, {"PerDay", "250.00"}}));
  EXPECT_EQ(price.components[2].arithmetic, "unbundled VC41Z: 14 units × 80.00 = 1,120.00");
  // The same pricer now takes a second record, a non-elective stay of one day. Its sentence names
  // the base price that the short stay replaced.
  spell.admimeth = "21";
  spell.stay = "1";
  spell.unbundled.clear();
  EXPECT_EQ(pricer.price(Request(spell), Response(spell)).components[0].arithmetic,
            "stay of 1 day, a short stay of at most 1 day: 800.00 instead of the base price "
            "2,000.00");
}

// Compares a pricer that explains with one whose second option, false, leaves inputs and
// arithmetic out. The expected outline comes from the first pricer, so the test holds for whatever
// setting each admission method leads to. Method "11", for instance, gives 1200.00 + 3000.00 +
// 1120.00 + 150.00 = 5470.00.
TEST(PricerTest, AmountsAloneCostTheSame) {
  const LoadedTariffs tariffs(RuleBodies());
  Pricer explained(tariffs.set(), {"DISDATE"});
  Pricer amounts(tariffs.set(), {"DISDATE", false});
  Spell spell;
  spell.stay = "17";
  spell.unbundled = {"VC41Z*14", "RD20A"};
  // Passed to each call below, so components or reasons left over from an earlier record would
  // show up in the outline.
  PriceResult reused;
  for (const char* admimeth : {"11", "21", "81"}) {
    spell.admimeth = admimeth;
    const PriceResult full = explained.price(Request(spell), Response(spell));
    amounts.price(Request(spell), Response(spell), reused);
    EXPECT_EQ(Outline(reused), Outline(full)) << admimeth;
    for (const PriceComponent& component : reused.components) {
      EXPECT_TRUE(component.inputs.empty());
      EXPECT_TRUE(component.arithmetic.empty());
    }
  }
  // A result used again holds the last record's price alone.
  explained.price(Request(Spell()), Response(Spell()), reused);
  EXPECT_EQ(Outline(reused), "base 1200.00 = 1200.00");
  // The calls before this one left the texts empty, so this also shows that a reused result gets
  // its explanation back.
  EXPECT_EQ(reused.components[0].arithmetic, "base price of FF26B (elective) = 1,200.00");
}

// A record of another mode, one episode per element: its HRG, and the
// critical care days or unbundled HRGs of the response's episode.
struct Episode {
  // The default arguments let a case name just what it needs: {"XB06Z"} is a successful episode
  // without days or unbundled HRGs. An empty HRG leaves the member out of the response.
  Episode(std::string hrg, std::string days = "-", std::vector<std::string> unbundled = {},
          bool success = true)
      : hrg(std::move(hrg)),
        days(std::move(days)),
        unbundled(std::move(unbundled)),
        success(success) {}

  std::string hrg;
  std::string days;  // "Calc_CC_Days"; "-": none
  std::vector<std::string> unbundled;
  bool success;
};

// Builds a request and a response whose episodes share the Ids "1", "2" and so on. The spell's own
// "Success" stays true even if an episode failed. The pricer gets no date item, so the set passed
// in must have a single period.
PriceResult PriceEpisodes(const TariffSet& set, const std::string& mode,
                          const std::vector<Episode>& episodes) {
  std::string request = "{\"Group\":\"" + mode + "\",\"Spell\":{\"Id\":\"S\",\"Episodes\":[";
  std::string response = "{\"Success\":true,\"Id\":\"S\",\"Episodes\":[";
  for (size_t i = 0; i < episodes.size(); ++i) {
    const Episode& e = episodes[i];
    request += std::string(i > 0 ? "," : "") + "{\"Id\":\"" + std::to_string(i + 1) + "\"}";
    response += std::string(i > 0 ? "," : "") + "{\"Id\":\"" + std::to_string(i + 1) +
                "\",\"Success\":" + (e.success ? "true" : "false");
    if (!e.hrg.empty()) response += ",\"HRG\":" + Quoted(e.hrg);
    if (e.days != "-") response += ",\"Calc_CC_Days\":" + Quoted(e.days);
    if (!e.unbundled.empty()) {
      response += ",\"UnbundledHRG\":[";
      for (size_t u = 0; u < e.unbundled.size(); ++u) {
        response += (u > 0 ? "," : "") + Quoted(e.unbundled[u]);
      }
      response += "]";
    }
    response += "}";
  }
  Pricer pricer(set);
  return pricer.price(request + "]}}", response + "]}");
}

TEST(PricerTest, OtherModesArePricedPerUnit) {
  // One period for every price: no activity date is needed.
  TariffBodies bodies;
  bodies.prices +=
      "XC05Z,critical-care,2021-04-01,2022-03-31,1500.00,,,,\n"
      "XB06Z,critical-care,2021-04-01,2022-03-31,1800.00,,,,\n"
      "XB07Z,critical-care,2021-04-01,2022-03-31,900.00,,,,\n"
      "WF01A,outpatient,2021-04-01,2022-03-31,120.00,,,,\n";
  bodies.unbundled += "VC41Z,2021-04-01,2022-03-31,80.00\n";
  const LoadedTariffs tariffs(bodies);
  const TariffSet& set = tariffs.set();
  struct Case {
    const char* what;
    std::string mode;
    std::vector<Episode> episodes;
    const char* outline;
  };
  // ACC charges the days of an episode, 4 × 1500.00 = 6000.00, and a count of -1 means no usable
  // stay. PCC charges one day per episode and joins episodes of the same HRG: two of XB06Z make
  // one component of 3600.00. One episode with an error or without an HRG leaves the whole record
  // without components, even if another could be priced. UZ21Z is taken as an error by its HRG,
  // since its episode reports success.
  const Case cases[] = {
      {"adult critical care days", "ACC", {{"XC05Z", "4"}}, "base 6000.00 = 6000.00"},
      {"critical care days not known", "ACC", {{"XC05Z", "-1"}}, " ! no-stay"},
      {"a day of paediatric care per episode",
       "PCC",
       {{"XB06Z"}, {"XB06Z"}, {"XB07Z"}},
       "base 3600.00 | base 900.00 = 4500.00"},
      {"an episode in the error group",
       "PCC",
       {{"XB06Z"}, {"UZ01Z", "-", {}, false}},
       " ! error-group"},
      {"an error HRG of its own chapter", "PCC", {{"UZ21Z"}}, " ! error-group"},
      {"an episode without an HRG", "PCC", {{"XB06Z"}, {""}}, " ! no-hrg"},
      {"no episodes", "PCC", {}, " ! no-hrg"},
      {"an attendance with unbundled units",
       "NAC",
       {{"WF01A", "-", {"VC41Z*4"}}},
       "base 120.00 | unbundled 320.00 = 440.00"},
      {"a mode the set has no rule for", "EM", {{"VB01Z"}}, " ! no-setting"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Outline(PriceEpisodes(set, c.mode, c.episodes)), c.outline) << c.what;
  }
  const PriceResult days = PriceEpisodes(set, "PCC", {{"XB06Z"}, {"XB06Z"}});
  EXPECT_EQ(days.components[0].arithmetic, "XB06Z (critical-care): 2 days × 1,800.00 = 3,600.00");
  // With neither a caller's date nor a date item, the date reported is the first day of the
  // period.
  EXPECT_EQ(days.date, "2021-04-01");  // the set's one period
  EXPECT_EQ(PriceEpisodes(set, "NAC", {{"WF01A"}}).components[0].arithmetic,
            "WF01A (outpatient): 1 attendance × 120.00 = 120.00");
}

// Each amount in the rows fits by itself, and the steps below push a different calculation past
// the limit. Components found before that step stay in the result, but there is no total.
TEST(PricerTest, AmountsBeyondWhatMoneyHoldsAreAReason) {
  TariffBodies bodies;
  bodies.prices += "FF27A,elective,2021-04-01,2022-03-31,9999999999999.99,1,9999999999999.99,,\n";
  bodies.unbundled += "VC41Z,2021-04-01,2022-03-31,9999999999999.99\n";
  bodies.factors += "RX1,2021-04-01,2022-03-31,999\n";
  const LoadedTariffs tariffs(bodies);
  Spell spell;
  spell.hrg = "FF27A";
  // One day is just at the trim point of 1, so no excess days are charged and the factor of 999 is
  // what overflows.
  spell.stay = "1";
  spell.provider = "RX1";
  EXPECT_EQ(Priced(tariffs.set(), spell), "base 9999999999999.99 ! too-large");  // the factor
  // One excess day costs as much as the base price. Both components fit, but their sum does not.
  spell.stay = "2";
  EXPECT_EQ(Priced(tariffs.set(), spell),
            "base 9999999999999.99 | excess days 9999999999999.99 ! too-large");  // their sum
  // Here 99998 excess days overflow in the product itself, so no component for them is added.
  spell.stay = "99999";
  EXPECT_EQ(Priced(tariffs.set(), spell), "base 9999999999999.99 ! too-large");  // the days
  spell.stay = "1";
  spell.unbundled = {"VC41Z*999999"};
  EXPECT_EQ(Priced(tariffs.set(), spell), "base 9999999999999.99 ! too-large");  // the units
}

// A date passed to price() decides the row even though DISDATE lies in the first period: the
// result is 1300.00, not 1200.00. It may be written with or without hyphens.
TEST(PricerTest, TheCallersDateComesBeforeTheItem) {
  const LoadedTariffs tariffs(RuleBodies());
  const Spell spell;  // DISDATE 20210501
  Pricer withItem(tariffs.set(), {"DISDATE"});
  Pricer withoutItem(tariffs.set());
  EXPECT_EQ(Outline(withItem.price(Request(spell), Response(spell), "2021-10-01")),
            "base 1300.00 = 1300.00");
  EXPECT_EQ(Outline(withoutItem.price(Request(spell), Response(spell), "20211001")),
            "base 1300.00 = 1300.00");
  // There is no month 13. The pricer does not fall back on the valid DISDATE but reports the
  // caller's date.
  const PriceResult bad = withItem.price(Request(spell), Response(spell), "2021-13-01");
  EXPECT_EQ(Outline(bad), " ! no-date");
  EXPECT_EQ(bad.problems.front().message, "the activity date \"2021-13-01\" is not a date");
}

// The default spell does carry a DISDATE, but a pricer that was not told the item's name does not
// use it, and several periods leave no single date to assume.
TEST(PricerTest, WithoutADateItemTheSetNeedsOnePeriod) {
  const LoadedTariffs tariffs(RuleBodies());  // its prices have several periods
  Pricer pricer(tariffs.set());
  const PriceResult price = pricer.price(Request(Spell()), Response(Spell()));
  EXPECT_EQ(Outline(price), " ! no-date");
  EXPECT_NE(price.problems.front().message.find("several periods"), std::string::npos);
}

TEST(PricerTest, TheProviderFactorAppliesToTheWhole) {
  TariffBodies bodies = RuleBodies();
  bodies.factors += "RX1,2021-04-01,2021-12-31,1.0450\n";
  bodies.factors += "RX3,2021-04-01,2021-12-31,1.000\n";
  // Loaded before the "*" row is appended, so this set has no factor for providers that are not
  // listed, and the one below does.
  const LoadedTariffs withoutDefault(bodies);
  bodies.factors += "*,2021-04-01,2022-03-31,0.9800\n";
  const LoadedTariffs withDefault(bodies);
  struct Case {
    const char* what;
    const TariffSet& set;
    std::string provider;
    std::string date;
    const char* outline;
  };
  // A factor of exactly one adds no component. A provider with no row gives no-factor, but RX1 in
  // January 2022 gives no-row-on-date, because its row exists and ended on 2021-12-31.
  const Case cases[] = {
      {"the provider's factor", withoutDefault.set(), "RX1", "20210501",
       "base 1200.00 | excess days 3000.00 | provider factor 189.00 = 4389.00"},
      {"a factor of one adds nothing", withoutDefault.set(), "RX3", "20210501",
       "base 1200.00 | excess days 3000.00 = 4200.00"},
      {"a provider without a factor", withoutDefault.set(), "RX9", "20210501",
       "base 1200.00 | excess days 3000.00 ! no-factor"},
      {"no provider", withoutDefault.set(), "-", "20210501",
       "base 1200.00 | excess days 3000.00 ! no-factor"},
      {"no factor valid on the date", withoutDefault.set(), "RX1", "20220115",
       "base 1300.00 | excess days 3120.00 ! no-row-on-date"},
      {"the factor of every provider", withDefault.set(), "RX9", "20210501",
       "base 1200.00 | excess days 3000.00 | provider factor -84.00 = 4116.00"},
      {"no provider takes the factor of every provider", withDefault.set(), "-", "20210501",
       "base 1200.00 | excess days 3000.00 | provider factor -84.00 = 4116.00"},
      {"the provider's own factor first", withDefault.set(), "RX1", "20210501",
       "base 1200.00 | excess days 3000.00 | provider factor 189.00 = 4389.00"},
  };
  for (const Case& c : cases) {
    Spell spell;
    spell.stay = "17";
    spell.provider = c.provider;
    spell.date = c.date;
    EXPECT_EQ(Priced(c.set, spell), c.outline) << c.what;
  }
  Spell spell;
  spell.stay = "17";
  spell.provider = "RX1";
  Pricer pricer(withoutDefault.set(), {"DISDATE"});
  const PriceResult price = pricer.price(Request(spell), Response(spell));
  EXPECT_EQ(price.provider, "RX1");
  EXPECT_EQ(price.components.back().arithmetic,
            "provider RX1: 4,200.00 × 1.0450 = 4,389.00, +189.00");
}

// 10.00 × 1.0005 = 10.005, which is 1000.5 minor units and so a tie. Half-up and up give 1001, an
// adjustment of 0.01; down and half-even give 1000, which is the even neighbour, an adjustment of
// 0.00.
TEST(PricerTest, TheFactorIsRoundedAsTheManifestSays) {
  // The first pair spells out its type so that the element type of the list can be deduced; the
  // others can then be bare braces.
  for (const auto& [rule, adjustment] : {std::pair<const char*, const char*>{"half-up", "0.01"},
                                         {"half-even", "0.00"},
                                         {"down", "0.00"},
                                         {"up", "0.01"}}) {
    TariffBodies bodies = RuleBodies();
    // Replaces the 7 characters of "half-up", so the default manifest must contain that text: if
    // find came back empty-handed, replace would throw. The bodies are made anew for each rule for
    // the same reason.
    bodies.manifest.replace(bodies.manifest.find("half-up"), 7, rule);
    bodies.prices += "FF27A,elective,2021-04-01,2022-03-31,10.00,,,,\n";
    bodies.factors += "RX1,2021-04-01,2022-03-31,1.0005\n";  // 10.005: a tie
    const LoadedTariffs tariffs(bodies);
    Spell spell;
    spell.hrg = "FF27A";
    spell.provider = "RX1";
    Pricer pricer(tariffs.set(), {"DISDATE"});
    const PriceResult price = pricer.price(Request(spell), Response(spell));
    ASSERT_TRUE(price.priced()) << rule;
    // A factor other than one keeps its component even when it rounds to 0.00. Without it, back()
    // would be the base price of 10.00.
    EXPECT_EQ(price.components.back().amount.plain(2), adjustment) << rule;
  }
}

}  // namespace
}  // namespace talvik::host
