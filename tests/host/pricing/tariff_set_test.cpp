// Reading and checking a tariff set: every fault refused with its file, line
// and reason; a sound set indexed for the lookups pricing makes.
#include "host/pricing/tariff_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/pricing/tariff_folder.h"

namespace talvik::host {
namespace {

using test::TariffBodies;
using test::TariffFolder;

// A sound set: prices on lines 2 to 4, an unbundled price and a factor on line 2.
TariffBodies Sound() {
  TariffBodies bodies;
  bodies.prices +=
      "FF26B,elective,2021-04-01,2022-03-31,1200.00,5,250.00,,\n"
      "FF26B,non-elective,2021-04-01,2022-03-31,2000.00,5,250.00,1,800.00\n"
      "XC05Z,critical-care,2021-04-01,2022-03-31,1500.00,,,,\n";
  bodies.unbundled += "VC41Z,2021-04-01,2022-03-31,80.00\n";
  bodies.factors += "RX1,2021-04-01,2022-03-31,1.0450\n";
  return bodies;
}

// Loads the folder and checks in passing, for every caller, that a set is returned exactly when
// there are no faults.
std::vector<TariffFault> FaultsOf(const TariffFolder& folder) {
  std::vector<TariffFault> faults;
  const bool loaded = TariffSet::load(folder.path(), faults) != nullptr;
  EXPECT_EQ(loaded, faults.empty());
  return faults;
}

TEST(TariffSetTest, SoundSetLoadsWithoutFaults) {
  const TariffFolder folder(Sound());
  std::vector<TariffFault> faults;
  const std::unique_ptr<TariffSet> set = TariffSet::load(folder.path(), faults);
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(faults.empty());
  EXPECT_EQ(set->manifest().name, "Test tariffs");
  EXPECT_EQ(set->contents().prices.size(), 3u);
  // The five APC rows make three rules, because the two day-case rows are conditions of one rule,
  // as are the two elective ones.
  EXPECT_EQ(set->rulesOf("APC").size(), 3u);
  EXPECT_TRUE(set->rulesOf("EM").empty());
  // Each item is named once, in the order of its first appearance, though both occur in several
  // rules. Rows without an item add nothing.
  EXPECT_EQ(set->ruleItems(), (std::vector<std::string>{"CLASSPAT", "ADMIMETH"}));
  // All rows of the sound set have the same validity, so there is one period to give.
  ASSERT_TRUE(set->singlePeriod().has_value());
  EXPECT_EQ(set->singlePeriod()->text(), "2021-04-01 to 2022-03-31");
}

// A mode's rules are tried in file order, whatever the other modes' rows
// between them.
TEST(TariffSetTest, EachModeKeepsItsRulesInFileOrder) {
  TariffBodies bodies = Sound();
  // Rows of NAC and ACC stand between those of APC. The settings that the sound prices use
  // (elective, non-elective and critical-care) must all stay, or the prices would be refused.
  bodies.settings =
      "Mode,Setting,Item,Values\n"
      "APC,day-case,CLASSPAT,2\n"
      "NAC,outpatient,,\n"
      "APC,elective,CLASSPAT,1\n"
      "ACC,critical-care,,\n"
      "APC,non-elective,ADMIMETH,2*\n";
  const TariffFolder folder(bodies);
  std::vector<TariffFault> faults;
  const std::unique_ptr<TariffSet> set = TariffSet::load(folder.path(), faults);
  ASSERT_NE(set, nullptr);
  auto settingsOf = [&](std::string_view mode) {
    std::vector<std::string> settings;
    for (const SettingRule* rule : set->rulesOf(mode)) settings.push_back(rule->setting);
    return settings;
  };
  EXPECT_EQ(settingsOf("APC"), (std::vector<std::string>{"day-case", "elective", "non-elective"}));
  EXPECT_EQ(settingsOf("NAC"), (std::vector<std::string>{"outpatient"}));
  EXPECT_EQ(settingsOf("ACC"), (std::vector<std::string>{"critical-care"}));
  // A mode is matched whole: "AP" is only the beginning of "APC" and finds no rules.
  EXPECT_TRUE(settingsOf("AP").empty());
}

// Each case spoils the sound set in one way and names the fault it must bring. Most edit the
// bodies before they are written, so the checksums agree with the spoilt text and the fault comes
// from the content. The others change the folder once it is written.
TEST(TariffSetTest, EveryFaultIsRefusedWithItsFileAndLine) {
  struct Case {
    const char* what;
    std::function<void(TariffBodies&)> edit;
    std::string file;  // the file's name, or "" for the folder
    // Counted from 1 with the header; 0 where the fault belongs to a whole file or folder, such as
    // a missing Name or an empty file.
    size_t line;
    std::string reason;  // a part of it
    // Runs on the written folder, for faults that TariffFolder cannot be made to write, such as a
    // wrong checksum or a missing file. Left null by the cases that need only an edit.
    std::function<void(const TariffFolder&)> afterwards = nullptr;
  };
  // The header of TariffBodies again, for the cases that alter it. It ends in a line break, which
  // the unknown column case cuts off so that ",Note" joins the header line.
  const std::string header =
      "HRG,Setting,ValidFrom,ValidTo,Base,TrimDays,PerDay,ShortStayDays,ShortStayPrice\n";
  const Case cases[] = {
      // prices.csv
      {"a missing column",
       [&](TariffBodies& b) {
         b.prices = "HRG,Setting,ValidFrom,ValidTo,Base,TrimDays,ShortStayDays,ShortStayPrice\n";
       },
       "prices.csv", 1, "the header lacks the column PerDay"},
      {"an unknown column",
       [&](TariffBodies& b) { b.prices = header.substr(0, header.size() - 1) + ",Note\n"; },
       "prices.csv", 1, "unknown column \"Note\""},
      {"a column twice", [&](TariffBodies& b) { b.prices = "HRG," + header; }, "prices.csv", 1,
       "the column HRG twice"},
      {"a row of another width", [](TariffBodies& b) { b.prices += "FF26A,elective\n"; },
       "prices.csv", 5, "has 2 cells, the header 9"},
      {"a broken quote",
       [](TariffBodies& b) { b.prices += "\"FF26A,elective,2021-04-01,2022-03-31,1.00,,,,\n"; },
       "prices.csv", 5, "not closed"},
      {"a negative price",
       [](TariffBodies& b) { b.prices += "FF26A,elective,2021-04-01,2022-03-31,-5.00,,,,\n"; },
       "prices.csv", 5, "the Base -5.00 is negative"},
      {"a negative price per day",
       [](TariffBodies& b) { b.prices += "FF26A,elective,2021-04-01,2022-03-31,5.00,3,-1,,\n"; },
       "prices.csv", 5, "the PerDay price -1 is negative"},
      {"a price of more decimals than the set's",
       [](TariffBodies& b) { b.prices += "FF26A,elective,2021-04-01,2022-03-31,5.001,,,,\n"; },
       "prices.csv", 5, "at most 2 decimals"},
      {"no base price",
       [](TariffBodies& b) { b.prices += "FF26A,elective,2021-04-01,2022-03-31,,,,,\n"; },
       "prices.csv", 5, "the Base is empty"},
      {"a date of another form",
       [](TariffBodies& b) { b.prices += "FF26A,elective,20210401,2022-03-31,5.00,,,,\n"; },
       "prices.csv", 5, "ValidFrom \"20210401\" is not a date written YYYY-MM-DD"},
      {"a validity that ends before it begins",
       [](TariffBodies& b) { b.prices += "FF26A,elective,2021-04-01,2021-03-31,5.00,,,,\n"; },
       "prices.csv", 5, "ValidTo 2021-03-31 is before ValidFrom 2021-04-01"},
      {"an HRG that is no code",
       [](TariffBodies& b) { b.prices += "ff26a,elective,2021-04-01,2022-03-31,5.00,,,,\n"; },
       "prices.csv", 5, "the HRG \"ff26a\" is not a code"},
      {"a setting no rule gives",
       [](TariffBodies& b) { b.prices += "FF26A,maternity,2021-04-01,2022-03-31,5.00,,,,\n"; },
       "prices.csv", 5, "no rule of settings.csv gives the Setting \"maternity\""},
      {"a trim point without a price per day",
       [](TariffBodies& b) { b.prices += "FF26A,elective,2021-04-01,2022-03-31,5.00,3,,,\n"; },
       "prices.csv", 5, "TrimDays is given without a PerDay price"},
      {"a short stay without its price",
       [](TariffBodies& b) { b.prices += "FF26A,elective,2021-04-01,2022-03-31,5.00,,,1,\n"; },
       "prices.csv", 5, "ShortStayDays is given without a ShortStayPrice"},
      {"a short-stay price above the base",
       [](TariffBodies& b) { b.prices += "FF26A,elective,2021-04-01,2022-03-31,5.00,,,1,6.00\n"; },
       "prices.csv", 5, "the ShortStayPrice 6.00 is above the Base 5.00"},
      {"a short stay that reaches the trim point",
       [](TariffBodies& b) {
         // The short stay must end before the trim point, so equal days are already refused. The
         // short-stay price of 4.00 stays below the base of 5.00 to keep that rule out of the
         // case.
         b.prices += "FF26A,elective,2021-04-01,2022-03-31,5.00,2,1.00,2,4.00\n";
       },
       "prices.csv", 5, "the short stay of at most 2 days reaches the trim point of 2 days"},
      {"a trim point on a setting priced per unit",
       [](TariffBodies& b) {
         // Critical care is given by ACC and PCC, not by APC, the mode of admitted spells, so a
         // row for it may have no trim point.
         b.prices += "XC06Z,critical-care,2021-04-01,2022-03-31,5.00,2,1.00,,\n";
       },
       "prices.csv", 5, "applies only to admitted spells"},
      {"a duplicate row",
       [](TariffBodies& b) {
         // The same in every cell as the sound set's first row, so it is reported as a repeat and
         // not as a second price.
         b.prices += "FF26B,elective,2021-04-01,2022-03-31,1200.00,5,250.00,,\n";
       },
       "prices.csv", 5, "repeats line 2"},
      {"an HRG priced twice for one setting and date",
       [](TariffBodies& b) {
         b.prices += "FF26B,elective,2021-04-01,2022-03-31,1300.00,5,250.00,,\n";
       },
       "prices.csv", 5,
       "prices FF26B in elective a second time for 2021-04-01 to 2022-03-31 (line 2)"},
      {"overlapping validity",
       [](TariffBodies& b) { b.prices += "FF26B,elective,2022-03-31,,1300.00,5,250.00,,\n"; },
       "prices.csv", 5,
       "prices FF26B in elective for 2022-03-31 on, which overlaps 2021-04-01 to 2022-03-31 on "
       "line 2"},
      // unbundled.csv
      {"a negative unit price",
       [](TariffBodies& b) { b.unbundled += "RD20A,2021-04-01,2022-03-31,-1.00\n"; },
       "unbundled.csv", 3, "the UnitPrice -1.00 is negative"},
      {"an unbundled HRG with its units",
       [](TariffBodies& b) { b.unbundled += "VC41Z*14,2021-04-01,2022-03-31,1.00\n"; },
       "unbundled.csv", 3, "is not a code"},
      {"an unbundled HRG priced twice",
       [](TariffBodies& b) { b.unbundled += "VC41Z,2021-10-01,2022-09-30,90.00\n"; },
       "unbundled.csv", 3, "overlaps 2021-04-01 to 2022-03-31 on line 2"},
      // factors.csv
      {"a factor of nought", [](TariffBodies& b) { b.factors += "RX2,2021-04-01,2022-03-31,0\n"; },
       "factors.csv", 3, "the Factor \"0\" is not a positive decimal"},
      {"a negative factor",
       [](TariffBodies& b) { b.factors += "RX2,2021-04-01,2022-03-31,-1.02\n"; }, "factors.csv", 3,
       "the Factor \"-1.02\" is not a positive decimal"},
      {"a provider without a code",
       [](TariffBodies& b) { b.factors += ",2021-04-01,2022-03-31,1.02\n"; }, "factors.csv", 3,
       "the Provider is empty"},
      {"a provider given twice",
       [](TariffBodies& b) { b.factors += "RX1,2021-04-01,2022-03-31,1.0450\n"; }, "factors.csv", 3,
       "repeats line 2"},
      // settings.csv
      {"an unknown mode", [](TariffBodies& b) { b.settings += "OPD,outpatient,,\n"; },
       "settings.csv", 10, "the Mode \"OPD\" is none of"},
      {"an item without values", [](TariffBodies& b) { b.settings += "EM,emergency,Age,\n"; },
       "settings.csv", 10, "the Item Age is given without Values"},
      {"a '*' inside a value",
       [](TariffBodies& b) { b.settings += "EM,emergency,AEPatGroup,1*0\n"; }, "settings.csv", 10,
       "has a '*' that does not end it"},
      {"an empty value", [](TariffBodies& b) { b.settings += "EM,emergency,AEPatGroup,10;\n"; },
       "settings.csv", 10, "have an empty value"},
      {"the rows of a setting apart", [](TariffBodies& b) { b.settings += "APC,elective,SEX,1\n"; },
       "settings.csv", 10,
       "the rows of the setting elective for APC are not together: its rule began on line 4"},
      {"a rule after one that always holds",
       [](TariffBodies& b) { b.settings += "NAC,procedure,FIRSTATT,1\n"; }, "settings.csv", 10,
       "can never apply: the rule of NAC on line 9 holds for every record"},
      {"a condition on an item twice",
       [](TariffBodies& b) {
         b.settings =
             "Mode,Setting,Item,Values\nAPC,elective,ADMIMETH,11\nAPC,elective,ADMIMETH,12\n";
       },
       "settings.csv", 3, "a second condition on ADMIMETH in the rule of line 2"},
      {"a spell's setting given to another mode",
       [](TariffBodies& b) { b.settings += "EM,elective,,\n"; }, "settings.csv", 10,
       "is used for admitted spells and for another mode"},
      // manifest.csv and the files it lists
      {"no name",
       [](TariffBodies& b) {
         b.manifest = "Key,Value,Checksum\nCurrency,XTS,\nRounding,half-up,\n";
       },
       "manifest.csv", 0, "gives no Name"},
      {"a currency that is no code",
       [](TariffBodies& b) {
         b.manifest = "Key,Value,Checksum\nName,T,\nCurrency,euro,\nRounding,half-up,\n";
       },
       "manifest.csv", 3, "the Currency \"euro\" is not a code of three capital letters"},
      {"an unknown rounding rule",
       [](TariffBodies& b) {
         b.manifest = "Key,Value,Checksum\nName,T,\nCurrency,XTS,\nRounding,bankers,\n";
       },
       "manifest.csv", 4, "the Rounding \"bankers\" is none of"},
      {"too many decimals",
       [](TariffBodies& b) {
         b.manifest = "Key,Value,Checksum\nName,T,\nCurrency,XTS,\nDecimals,6,\nRounding,up,\n";
       },
       "manifest.csv", 4, "Decimals \"6\" is not a whole number from 0 to 4"},
      {"a key twice", [](TariffBodies& b) { b.manifest += "Name,Again,\n"; }, "manifest.csv", 6,
       "Name is given a second time (line 2)"},
      {"an unknown key", [](TariffBodies& b) { b.manifest += "Year,2021,\n"; }, "manifest.csv", 6,
       "the key \"Year\" is none of"},
      {"a checksum on another row", [](TariffBodies& b) { b.manifest += "Comment,x,12345678\n"; },
       "manifest.csv", 6, "only a File row has a checksum"},
      {"a file changed after the manifest", [](TariffBodies&) {}, "manifest.csv", 7,
       "prices.csv has the checksum",
       [](const TariffFolder& f) {
         f.write("prices.csv",
                 "HRG,Setting,ValidFrom,ValidTo,Base,TrimDays,PerDay,ShortStayDays,ShortStayPrice\n"
                 "FF26B,elective,2021-04-01,2022-03-31,1.00,5,250.00,,\n");
       }},
      {"a file not listed", [](TariffBodies&) {}, "manifest.csv", 0, "lists no File factors.csv",
       [](const TariffFolder& f) {
         // TariffFolder lists all four files, so the row has to be taken out of the finished
         // manifest. The file factors.csv itself stays in the folder. The manifest is read to its
         // end before it is written over.
         std::string manifest;
         std::ifstream in(f.file("manifest.csv"));
         for (std::string line; std::getline(in, line);) {
           if (line.find("factors.csv") == std::string::npos) manifest += line + "\n";
         }
         f.write("manifest.csv", manifest);
       }},
      {"a file listed twice", [](TariffBodies& b) { b.manifest += "File,prices.csv,00000000\n"; },
       "manifest.csv", 8, "lists prices.csv a second time (line 6)"},
      {"a file that is no part of a set",
       [](TariffBodies& b) { b.manifest += "File,notes.txt,00000000\n"; }, "manifest.csv", 6,
       "the File \"notes.txt\" is no file of a tariff set"},
      {"a checksum that is no checksum",
       [](TariffBodies& b) { b.manifest += "File,prices.csv,XYZ\n"; }, "manifest.csv", 6,
       "the Checksum of prices.csv \"XYZ\" is not eight lower-case hex digits"},
      {"a missing file", [](TariffBodies&) {}, "unbundled.csv", 0, "cannot be read",
       [](const TariffFolder& f) { std::filesystem::remove(f.file("unbundled.csv")); }},
      {"an empty file", [](TariffBodies&) {}, "factors.csv", 0, "is empty",
       [](const TariffFolder& f) { f.write("factors.csv", ""); }},
      {"no folder", [](TariffBodies&) {}, "", 0, "is not a folder",
       [](const TariffFolder& f) { std::filesystem::remove_all(f.path()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TariffBodies bodies = Sound();
    // The order matters: the edit comes before the folder is written, the later change after it,
    // and both before the set is loaded.
    c.edit(bodies);
    const TariffFolder folder(bodies);
    if (c.afterwards) c.afterwards(folder);
    const std::vector<TariffFault> faults = FaultsOf(folder);
    // Faults carry full paths, so the bare name of the case is put inside this run's folder. The
    // case without a file expects the folder's own path.
    const std::string path = c.file.empty() ? folder.path() : folder.file(c.file);
    // One matching fault is enough, since an edit may bring others with it. File and line must
    // agree exactly, the reason only in part.
    bool found = false;
    for (const TariffFault& fault : faults) {
      found = found || (fault.file == path && fault.line == c.line &&
                        fault.reason.find(c.reason) != std::string::npos);
    }
    // Collected so that a failure shows what was reported in place of the wanted fault.
    std::string all;
    for (const TariffFault& fault : faults) all += fault.text() + "\n";
    EXPECT_TRUE(found) << "wanted " << c.file << ":" << c.line << ": " << c.reason << "\ngot:\n"
                       << all;
  }
}

// A bad row must not stop the reading, neither of its own file nor of the files after it. Faults
// come in the order settings, prices, unbundled, factors, and by line within a file, with one for
// each bad row here.
TEST(TariffSetTest, FaultsOfEveryFileAreFoundInOneReading) {
  TariffBodies bodies = Sound();
  bodies.settings += "XYZ,other,,\n";
  bodies.prices += "FF26A,elective,2021-04-01,2022-03-31,-1.00,,,,\n";
  bodies.prices += "FF26A,day-case,2021-04-01,2022-03-31,abc,,,,\n";
  // An empty ValidTo is allowed and leaves the validity open, so the price "x" is this row's only
  // fault.
  bodies.unbundled += "RD20A,2021-04-01,,x\n";
  bodies.factors += "RX2,2021-04-01,2022-03-31,0.0\n";
  const TariffFolder folder(bodies);
  std::vector<std::string> places;
  for (const TariffFault& fault : FaultsOf(folder)) {
    // The folder has a random name, so only the file's own name can be compared.
    places.push_back(std::filesystem::path(fault.file).filename().string() + ":" +
                     std::to_string(fault.line));
  }
  EXPECT_EQ(places, (std::vector<std::string>{"settings.csv:10", "prices.csv:5", "prices.csv:6",
                                              "unbundled.csv:3", "factors.csv:3"}));
}

// Spoils the four listed files at random and asks only that loading ends in either a set or faults
// with reasons. The checksums are worked out from the damaged text, so they agree with it and do
// not give the damage away.
TEST(TariffSetTest, DamagedFilesAreFaultsNeverHarm) {
  const TariffBodies sound = Sound();
  // A fixed seed gives the same damage in every run, so a failure can be repeated.
  std::mt19937 random(5);
  // Mostly characters with a meaning in CSV or in a cell, such as separators, quotes, line breaks,
  // signs and '*'. The pick below uses sizeof less one to leave out the terminating zero.
  const char bytes[] = ",\"\n\r-.*;0 \xef\xbb\xbf";
  for (int i = 0; i < 300; ++i) {
    TariffBodies bodies = sound;
    for (std::string* text :
         {&bodies.settings, &bodies.prices, &bodies.unbundled, &bodies.factors}) {
      // None, one or two changes for each file, so some files of a round stay sound.
      for (int n = static_cast<int>(random() % 3); n > 0; --n) {
        const size_t at = random() % text->size();
        if (random() % 2 == 0) {
          (*text)[at] = bytes[random() % (sizeof bytes - 1)];
        } else {
          // Takes out 1 to 20 bytes, or fewer near the end, as erase stops at the end of the
          // string. This can join two rows or cut a header.
          text->erase(at, 1 + random() % 20);
        }
        // An empty text has no position to pick, and the remainder by its size would divide by
        // zero.
        if (text->empty()) break;
      }
    }
    const TariffFolder folder(bodies);
    std::vector<TariffFault> faults;
    const std::unique_ptr<TariffSet> set = TariffSet::load(folder.path(), faults);
    EXPECT_EQ(set == nullptr, !faults.empty());
    for (const TariffFault& fault : faults) EXPECT_FALSE(fault.reason.empty());
  }
}

TEST(TariffSetTest, LooksRowsUpByTheDayTheyAreValidOn) {
  TariffBodies bodies = Sound();
  // Two periods that meet without a gap: the price changes from 1000.00 to 1100.00 between 30
  // September and 1 October 2021, and the second has no end.
  bodies.prices += "FF26A,elective,2021-04-01,2021-09-30,1000.00,,,,\n";
  bodies.prices += "FF26A,elective,2021-10-01,,1100.00,,,,\n";
  // The provider "*" stands for every provider without a factor of its own. It ends on 2021-12-31,
  // earlier than the factor of RX1, which the last lookups use.
  bodies.factors += "*,2021-04-01,2021-12-31,1.0000\n";
  const TariffFolder folder(bodies);
  std::vector<TariffFault> faults;
  const auto set = TariffSet::load(folder.path(), faults);
  // Reading the first fault is sound because a null set comes with at least one, and the message
  // is built only on failure.
  ASSERT_NE(set, nullptr) << faults.front().text();
  auto day = [](const char* iso) { return *TariffDate::parseIso(iso); };
  // Amounts are held in minor units: 1000.00 at the set's two decimals is 100000.
  EXPECT_EQ(set->price("FF26A", "elective", day("2021-09-30")).row->base.minor(), 100000);
  EXPECT_EQ(set->price("FF26A", "elective", day("2021-10-01")).row->base.minor(), 110000);
  EXPECT_EQ(set->price("FF26A", "elective", day("2099-01-01")).row->base.minor(), 110000);
  // The day before the first period. A lookup tells two failures apart: known without a row means
  // the key is priced but not on that day, while not known means it has no row at all.
  const TariffLookup<PriceRow> before = set->price("FF26A", "elective", day("2021-03-31"));
  EXPECT_TRUE(before.known);
  EXPECT_EQ(before.row, nullptr);
  // The key is HRG and setting together: FF26A is priced, but not as day-case.
  EXPECT_FALSE(set->price("FF26A", "day-case", day("2021-05-01")).known);
  EXPECT_FALSE(set->price("ZZ99Z", "elective", day("2021-05-01")).known);
  EXPECT_EQ(set->factor("RX1", day("2021-05-01")).row->provider, "RX1");
  // A provider without a factor of its own, or none, takes that of every provider.
  EXPECT_EQ(set->factor("RX9", day("2021-05-01")).row->provider, "*");
  EXPECT_EQ(set->factor("", day("2021-05-01")).row->provider, "*");
  // RX9 falls back to "*", which ended the day before, so there is no row. The provider still
  // counts as known because "*" covers it on other days.
  EXPECT_EQ(set->factor("RX9", day("2022-01-01")).row, nullptr);
  EXPECT_TRUE(set->factor("RX9", day("2022-01-01")).known);
  // Prices valid for more than one period: a record needs its date.
  EXPECT_FALSE(set->singlePeriod().has_value());
}

}  // namespace
}  // namespace talvik::host
